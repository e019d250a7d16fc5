/*
 * Opens popup menus and dropdown lists with simulated taps and keys in an offscreen view, then
 * checks what they report, where they sit and what they paint. MenuScene carries the common setup:
 * a host, its gestures and a navigator whose route count tells whether a menu is open. A test
 * mounts its widget through show() first, because routes() reads a navigator state that exists
 * only once the tree is built. It then sends input, lets the frames settle and measures. Choices
 * land in locals of the test through captured references.
 */
#include "kit/host/OffscreenHost.h"
#include "kit/material/Buttons.h"
#include "kit/material/Menus.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"

#include <gtest/gtest.h>

using namespace kit;
using namespace Qt::Literals::StringLiterals;

namespace {

// The order of the members matters: gestures is built from host.binding(), so host must be
// constructed before it and destroyed after it.
struct MenuScene {
    OffscreenHost host{{400, 600}};
    ViewGestures gestures{host.binding()};
    std::shared_ptr<const GlobalKey<NavigatorState>> nav = GlobalKey<NavigatorState>::create();

    // Mounts the content as the navigator's first page and settles, so routes() is 1 on return.
    // The arena scope wraps the navigator too, which puts a menu pushed later under the same
    // gesture arena as the page.
    void show(WidgetRef content) {
        host.setRoot(make<GestureArenaScope>({
            .arena = &gestures.arena(),
            .child = make<Navigator>({.key = nav,
                                      .routes = {{u"/"_s,
                                                  [content](BuildContext&) {
                                                      // The builder captures content by value because it
                                                      // can run after show() has returned. The top left
                                                      // alignment leaves the far corner of the view free
                                                      // for a tap outside a menu.
                                                      return make<ColoredBox>(
                                                          {.color = Colors::white,
                                                           .child = make<Align>(
                                                               {.alignment = Alignment::topLeft(), .child = content})});
                                                  }}}}),
        }));
        host.pumpAndSettle();
    }
    // 1 means the page alone, 2 means the page with one menu open above it.
    size_t routes() { return nav->currentState()->routes().size(); }
    // Settles after the tap, so a rect or route count read next belongs to the end of the opening
    // or closing and not to its middle.
    void tapKey(const KeyRef& key) {
        host.tapKey(key);
        host.pumpAndSettle();
    }
};

TEST(PopupMenuButton, ReturnsTheChosenItemOrCancels) {
    // Each outcome gets a new scene and log, so nothing carries over from the pass before.
    for (bool choose : {true, false}) {
        MenuScene s;
        // Both callbacks write into one list. Comparing the whole list at the end therefore also
        // fails if the two callbacks both run or one runs twice.
        std::vector<QString> log;
        s.show(make<PopupMenuButton<QString>>({
            .key = valueKey(u"menu"),
            .itemBuilder =
                [](BuildContext&) {
                    std::vector<PopupMenuItem<QString>> items;
                    // The value doubles as the key, which lets the test find a row by the text it
                    // stands for.
                    for (const QString& v : {u"copy"_s, u"paste"_s})
                        items.push_back({.key = valueKey(v), .value = v, .child = make<Text>({.data = v})});
                    return items;
                },
            .onSelected = [&](const QString& v) { log.push_back(v); },
            .onCanceled = [&] { log.push_back(u"cancel"_s); },
        }));
        s.tapKey(valueKey(u"menu"));
        EXPECT_EQ(s.routes(), 2u);
        EXPECT_FALSE(s.host.globalRect(valueKey(u"paste"_s)).isEmpty());
        // Without a choice the tap goes to (390, 590), close to the bottom right corner of the 400
        // by 600 view and far from the menu at the top left.
        if (choose)
            s.tapKey(valueKey(u"paste"_s));
        else
            s.host.tap({390, 590}), s.host.pumpAndSettle();
        EXPECT_EQ(s.routes(), 1u);
        EXPECT_EQ(log, (std::vector<QString>{choose ? u"paste"_s : u"cancel"_s}));
    }
}

// The menu of a button in the middle of the page opens at the button's corner, moved by the offset.
TEST(PopupMenuButton, OpensAtAnOffsetFromTheButton) {
    struct Case {
        Offset offset;
    };
    // The zero offset gives the plain position; 28 on both axes must then move the menu by just
    // that much.
    for (const Case c : {Case{{0, 0}}, Case{{28, 28}}}) {
        MenuScene s;
        // The padding puts the button at (100, 100), clear of the view's edges.
        s.show(make<Padding>(
            {.padding = EdgeInsets::only(100, 100),
             .child = make<PopupMenuButton<int>>({
                 .key = valueKey(u"menu"),
                 .itemBuilder =
                     [](BuildContext&) {
                         return std::vector<PopupMenuItem<int>>{
                             {.key = valueKey(1), .value = 1, .height = 28, .child = make<Text>({.data = u"更换"_s})}};
                     },
                 .padding = EdgeInsets::zero(),
                 .offset = c.offset,
             })}));
        // The button is measured before the menu opens, as the anchor for the differences below.
        const Rect button = s.host.globalRect(valueKey(u"menu"));
        s.tapKey(valueKey(u"menu"));
        const Rect item = s.host.globalRect(valueKey(1));
        // An empty rect would turn the differences below into meaningless numbers, so the test
        // stops here.
        ASSERT_FALSE(item.isEmpty());
        // With an offset of 28 the row starts 28 + 8 = 36 below the button's top, but only 28
        // right of its left edge.
        EXPECT_NEAR(item.top - button.top, c.offset.dy + 8, 0.5); // the menu's 8 of vertical padding
        EXPECT_NEAR(item.left - button.left, c.offset.dx, 0.5);
    }
}

// An open menu covers every page content: an elevated button beside its anchor too, also when that button
// repaints while the menu is open.
TEST(PopupMenuButton, TheOpenMenuCoversAnElevatedButtonBesideIt) {
    MenuScene s;
    // Shared with the widget tree, so the test can recolour the button later without mounting a
    // new root, which would lose the open menu.
    auto colour = std::make_shared<ValueNotifier<Color>>(Color(0xFF0000FF));
    // The menu reaches just over the button's left edge, as a menu at a toolbar's button does.
    s.show(make<Row>({.children = {
                          make<SizedBox>({.width = 144}),
                          make<PopupMenuButton<int>>({
                              .key = valueKey(u"menu"),
                              .itemBuilder =
                                  [](BuildContext&) {
                                      return std::vector<PopupMenuItem<int>>{
                                          {.key = valueKey(1), .value = 1, .child = make<Text>({.data = u"编辑"_s})},
                                          {.key = valueKey(2), .value = 2, .child = make<Text>({.data = u"删除"_s})}};
                                  },
                          }),
                          make<SizedBox>({.width = 58}),
                          make<ValueListenableBuilder<Color>>({
                              .valueListenable = colour,
                              .builder =
                                  [](BuildContext&, const Color& c, const WidgetRef&) {
                                      return make<FloatingActionButton>({.key = valueKey(u"fab"),
                                                                         .tooltip = u"新增"_s,
                                                                         .backgroundColor = c,
                                                                         .mini = true,
                                                                         .onPressed = [] {},
                                                                         .child = SizedBox::shrink()});
                                  },
                          }),
                      }}));
    const Rect fab = s.host.globalRect(valueKey(u"fab"));
    ASSERT_FALSE(fab.isEmpty());
    s.tapKey(valueKey(u"menu"));
    const Rect item = s.host.globalRect(valueKey(1));
    ASSERT_FALSE(item.isEmpty());
    // A point of the button's face that the menu spans.
    const Offset at{fab.left + 3, fab.center().dy};
    // Without this check, a menu too narrow to reach the sampled point would look like a painting
    // fault in the loop below.
    ASSERT_LT(at.dx, item.right) << "the menu reaches over the button";
    // The first pass looks at the menu as opened over the blue button, the second after the button
    // has turned green beneath it.
    for (const Color c : {Color(0xFF0000FF), Color(0xFF00AA00)}) {
        colour->setValue(c);
        s.host.pumpAndSettle();
        const QColor shown = s.host.pixel(at.dx, at.dy);
        // Red is 0 in both button colours and 255 in white, so this one channel tells the menu
        // from either; blue alone would also pass for the blue button.
        EXPECT_GT(shown.red(), 200) << "the menu's white, not the button's colour: " << shown.name().toStdString();
        EXPECT_GT(shown.blue(), 200);
    }
}

// A 200-wide field of "Item 1" to "Item 3" (keys 1 to 3) that shows 2 and reports a choice into `chosen`.
void showItems(MenuScene& s, std::optional<int>& chosen) {
    // The change handler keeps a reference to chosen, so the caller's variable has to live for as
    // long as input is sent. The selected value is the middle row, which makes row 3 a real change
    // and one step down.
    std::vector<DropdownMenuItem<int>> items;
    for (int i = 1; i <= 3; ++i)
        items.push_back(
            {.key = valueKey(i), .value = i, .child = make<Text>({.data = u"Item "_s + QString::number(i)})});
    s.show(make<SizedBox>(
        {.key = valueKey(u"field"),
         .width = 200,
         .child = make<DropdownButton<int>>(
             {.items = items, .value = 2, .isExpanded = true, .onChanged = [&](const int& v) { chosen = v; }})}));
}

TEST(DropdownButton, ShowsTheValueAndReportsANewChoice) {
    MenuScene s;
    std::optional<int> chosen;
    showItems(s, chosen);
    // Only the width is fixed by the box around it, so the 48 comes from the dropdown itself.
    EXPECT_EQ(s.host.sizeOf(valueKey(u"field")).height, 48);
    s.tapKey(valueKey(u"field"));
    ASSERT_EQ(s.routes(), 2u);
    // The list is at least as wide as the field.
    const Rect field = s.host.globalRect(valueKey(u"field"));
    const Rect selected = s.host.globalRect(valueKey(2));
    EXPECT_GE(selected.width(), field.width());
    s.tapKey(valueKey(3));
    // chosen stays empty until the handler runs, so this proves both the call and its value.
    EXPECT_EQ(chosen, std::optional<int>(3));
    EXPECT_EQ(s.routes(), 1u);
}

// Opened from the keyboard, the list starts on the selected row: Down goes to the next, Enter chooses it, and the
// focus is back on the field.
TEST(DropdownButton, TheKeyboardStartsOnTheSelectedRow) {
    MenuScene s;
    std::optional<int> chosen;
    showItems(s, chosen);
    // Compares by position: true when the focused node's rect contains the centre of the keyed
    // widget. No focused node, no rectOf function or no rect from it all count as false.
    const auto focusedOn = [&s](const KeyRef& key) {
        const FocusNode* node = s.host.services().focusManager().primaryFocus();
        const std::optional<Rect> r = node && node->rectOf ? node->rectOf() : std::nullopt;
        return r && r->contains(s.host.globalRect(key).center());
    };
    // Tab gives the field the focus; the Return after it opens the list without any pointer.
    s.host.sendKey(Qt::Key_Tab);
    ASSERT_TRUE(focusedOn(valueKey(u"field")));
    s.host.sendKey(Qt::Key_Return);
    s.host.pumpAndSettle();
    ASSERT_EQ(s.routes(), 2u);
    EXPECT_TRUE(focusedOn(valueKey(2)));
    // Down moves from row 2 to row 3, and Return then chooses that row.
    s.host.sendKey(Qt::Key_Down);
    s.host.sendKey(Qt::Key_Return);
    s.host.pumpAndSettle();
    EXPECT_EQ(chosen, std::optional<int>(3));
    EXPECT_EQ(s.routes(), 1u);
    EXPECT_TRUE(focusedOn(valueKey(u"field")));
}

// With no onChanged the tap must not push a list, so the route count stays 1 even though the field
// has an item and a value.
TEST(DropdownButton, DisabledWithoutAHandler) {
    MenuScene s;
    s.show(make<SizedBox>({.key = valueKey(u"field"),
                           .width = 200,
                           .child = make<DropdownButton<int>>(
                               {.items = {{.value = 1, .child = make<Text>({.data = u"One"_s})}}, .value = 1})}));
    s.tapKey(valueKey(u"field"));
    EXPECT_EQ(s.routes(), 1u);
}

} // namespace
