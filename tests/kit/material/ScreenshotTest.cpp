/*
 * Renders one page of many material widgets off screen and compares the picture with a stored PNG.
 * page() builds the whole tree under the light theme, and the test mounts it in an 800 x 600 host,
 * lets it settle and hands the image to the comparison. A change to the tree, the host size or the
 * look of a widget shown here can therefore call for a new reference picture.
 */
#include "kit/host/OffscreenHost.h"
#include "kit/material/Chip.h"
#include "kit/material/ListTile.h"
#include "kit/material/Scaffold.h"
#include "kit/material/TextField.h"
#include "kit/widgets/Text.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

using namespace kit;
using namespace Qt::Literals::StringLiterals;

namespace {

// Sets nothing but the string, so the style of the text is left to the widgets around it and
// becomes part of what the picture checks.
WidgetRef label(const QString& s) {
    return make<Text>({.data = s});
}

// The empty callbacks do nothing when called, but they matter to the picture: a control with a
// callback is drawn enabled. The DISABLED button leaves out onPressed for the opposite look, so
// adding a callback there would lose that case.
WidgetRef page() {
    // Makes a new 12 x 12 box on each call, so that the row gets separate widgets rather than one
    // widget in several places.
    auto gap = [] { return make<SizedBox>({.width = 12, .height = 12}); };
    return make<Theme>({
        .data = ThemeData::light(),
        .child = make<Scaffold>({
            .appBar = make<AppBar>({
                .title = label(u"Material page"_s),
                .actions = {make<IconButton>({.onPressed = [] {},
                                              .icon = make<SizedBox>({.width = 18,
                                                                      .height = 18,
                                                                      .child = make<ColoredBox>(
                                                                          {.color = Colors::white})})})},
            }),
            .body = make<Column>({
                .crossAxisAlignment = CrossAxisAlignment::stretch,
                .children = {
                    make<ListTile>({.leading = make<Checkbox>({.value = true, .onChanged = [](std::optional<bool>) {}}),
                                    .title = label(u"A list tile with a checkbox"_s),
                                    .subtitle = label(u"and a second line"_s),
                                    .onTap = [] {}}),
                    make<Divider>({}),
                    make<ListTile>({.title = label(u"A list tile with a switch"_s),
                                    .trailing = make<Switch>({.value = true, .onChanged = [](bool) {}}),
                                    .onTap = [] {}}),
                    make<Divider>({}),
                    make<Padding>({
                        .padding = EdgeInsets::all(16),
                        .child = make<Row>({.children = {
                                                make<ElevatedButton>({.onPressed = [] {}, .child = label(u"ELEVATED"_s)}),
                                                gap(),
                                                make<TextButton>({.onPressed = [] {}, .child = label(u"TEXT"_s)}),
                                                gap(),
                                                make<OutlinedButton>({.onPressed = [] {}, .child = label(u"OUTLINED"_s)}),
                                                gap(),
                                                make<ElevatedButton>({.child = label(u"DISABLED"_s)}),
                                                gap(),
                                                make<Checkbox>({.value = false, .onChanged = [](std::optional<bool>) {}}),
                                                make<Switch>({.value = false, .onChanged = [](bool) {}}),
                                                gap(),
                                                make<Chip>({.label = label(u"Chip"_s), .onDeleted = [] {}}),
                                            }}),
                    }),
                    make<Padding>({
                        .padding = EdgeInsets::symmetric(16, 0),
                        .child = make<TextField>({.decoration = {.labelText = u"Name"_s, .hintText = u"Your name"_s}}),
                    }),
                },
            }),
            .floatingActionButton = make<FloatingActionButton>({.onPressed = [] {}}),
        }),
    });
}

TEST(Screenshot, MaterialPageMatchesItsReference) {
    // The size decides how the stretched column and the row are laid out, so it belongs with the
    // reference picture and cannot change without it.
    OffscreenHost host({800, 600});
    host.setRoot(page());
    // Any animation that starts on mounting has to end first, or the picture would depend on the
    // moment it was taken.
    host.pumpAndSettle();
    testsupport::expectMatchesReference(host.image(), testsupport::testsDir() + u"/kit/material/material_page.png"_s);
    // Checked as well as the picture, since an error the host recorded need not show in the
    // pixels.
    EXPECT_TRUE(host.errors().empty());
}

} // namespace
