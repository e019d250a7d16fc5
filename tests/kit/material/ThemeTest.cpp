/*
 * Checks how theme data reaches widgets and how Material paints and animates. The theme tests
 * mount widgets under a Theme and look at the colour read by a builder or at a pixel on screen.
 * The animation tests mount the same keyed Material twice with different values, keep a pointer to
 * its render object and read its look half way and after settling. That works as long as the
 * second mount updates the render object instead of replacing it.
 */
#include "kit/animation/Lerp.h"
#include "kit/host/OffscreenHost.h"
#include "kit/material/Buttons.h"
#include "kit/material/Chip.h"
#include "kit/material/Material.h"
#include "kit/material/Toggles.h"

#include <gtest/gtest.h>

using namespace kit;

namespace {

TEST(Theme, DependentsRebuildWhenTheThemeChanges) {
    OffscreenHost host({100, 100});
    int builds = 0;
    Color seen{};
    // One widget object is used under all three roots, so the rebuild with the red theme has to
    // come from its dependence on the theme and not from a new child.
    auto reader = make<Builder>({.builder = [&](BuildContext& c) {
        ++builds;
        seen = Theme::of(c).primaryColor;
        return make<SizedBox>({});
    }});
    host.setRoot(make<Theme>({.data = ThemeData::light(), .child = reader}));
    EXPECT_EQ(seen, Color(0xFF2196F3));
    host.setRoot(make<Theme>({.data = ThemeData::light(), .child = reader}));
    // Taken after the root with an equal theme, so that a build caused by that step does not count
    // as the reaction to the red one.
    const int before = builds;
    host.setRoot(make<Theme>({.data = ThemeData::fromPrimary(Colors::red), .child = reader}));
    EXPECT_EQ(seen, Colors::red);
    EXPECT_GT(builds, before);
}

TEST(Material, PaintsItsColourInsideItsShape) {
    OffscreenHost host({100, 100});
    host.setRoot(make<ColoredBox>(
        {.color = Colors::white,
         .child = make<Center>({.child = make<SizedBox>({.width = 80,
                                                         .height = 80,
                                                         .child = make<Material>({.type = MaterialType::circle,
                                                                                  .color = Colors::blue})})})}));
    EXPECT_EQ(host.pixel(50, 50), Colors::blue.toQColor());
    // The circle has radius 40 around (50, 50). This point lies inside its 80 x 80 box, which
    // starts at 10, but about 54 from the centre, so the white ground must show through.
    EXPECT_EQ(host.pixel(12, 12), QColor(Qt::white));
}

TEST(Material, ElevationRunsToItsNewValueOnTheClock) {
    OffscreenHost host({100, 100});
    const auto key = valueKey(u"m");
    auto show = [&](double elevation) {
        host.setRoot(make<Material>({.key = key, .elevation = elevation, .child = make<SizedBox>({})}));
    };
    show(0);
    auto* render = dynamic_cast<RenderMaterial*>(host.findRenderBox(key));
    // The cast gives null for a missing box or one of another kind, and the lines below would
    // dereference it.
    ASSERT_NE(render, nullptr);
    show(8);
    // Long enough for the elevation to leave 0 and short enough that it has not reached 8.
    host.pump(std::chrono::milliseconds(100));
    EXPECT_GT(render->look().elevation, 0);
    EXPECT_LT(render->look().elevation, 8);
    host.pumpAndSettle();
    EXPECT_EQ(render->look().elevation, 8);
}

// Each sub-theme colours its widget where the widget sets nothing itself.
TEST(Theme, SubThemesColourTheirWidgets) {
    ThemeData theme = ThemeData::light();
    // Without a margin the 60 x 60 card starts in the window's corner, which puts the probe at
    // (30, 30) in its middle.
    theme.cardTheme = {.color = Color(0xFF112233), .margin = EdgeInsets::zero()};
    // Thumb and track get the same colour, so the probe does not depend on which of the two it
    // hits.
    theme.switchTheme = {.thumbColor = Color(0xFF0047B6), .trackColor = Color(0xFF0047B6)};
    theme.chipTheme = {.selectedColor = Color(0xFF0047B6)};
    theme.elevatedButtonTheme.style = std::make_shared<const ButtonStyle>(
        ButtonLook{.backgroundColor = Color(0xFF0047B6), .foregroundColor = Colors::white}.toStyle());
    struct Case {
        const char* name;
        WidgetRef widget;
        Offset probe;
    };
    const Case cases[] = {
        {"card", make<Card>({.child = SizedBox::square(60)}), {30, 30}},
        {"switch", make<Switch>({.value = true, .onChanged = [](bool) {}}), {44, 24}},
        {"chip",
         make<RawChip>(chipPropsFor(ChipKind::choice,
                                    {.label = SizedBox::square(20), .selected = true, .onSelected = [](bool) {}})),
         {6, 24}},
        {"elevated button", make<ElevatedButton>({.onPressed = [] {}, .child = SizedBox::square(20)}), {6, 24}},
    };
    // Matched with cases by position, so a new case needs its colour at the same place here.
    const Color expected[] = {Color(0xFF112233), Color(0xFF0047B6), Color(0xFF0047B6), Color(0xFF0047B6)};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        OffscreenHost host({200, 100});
        // Align lets the widget keep its own size in the top left corner, which is where the
        // probes are measured from.
        host.setRoot(make<Theme>(
            {.data = theme, .child = make<Align>({.alignment = Alignment::topLeft(), .child = cases[i].widget})}));
        EXPECT_EQ(host.pixel(cases[i].probe.dx, cases[i].probe.dy), expected[i].toQColor());
    }
}

TEST(Material, ShapeChangesRunOnTheClock) {
    OffscreenHost host({100, 100});
    const auto key = valueKey(u"m");
    auto show = [&](double radius) {
        host.setRoot(make<Material>({.key = key,
                                     .shape = ShapeBorder::rounded(BorderRadius::circular(radius)),
                                     .child = SizedBox::square(80)}));
    };
    show(0);
    auto* render = dynamic_cast<RenderMaterial*>(host.findRenderBox(key));
    ASSERT_NE(render, nullptr);
    show(40);
    host.pump(std::chrono::milliseconds(100));
    // One corner is enough, since a circular radius is the same at all four.
    const double midway = render->look().shape.borderRadius.topLeft.x;
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 40);
    host.pumpAndSettle();
    EXPECT_EQ(render->look().shape.borderRadius.topLeft.x, 40);
    // Shapes of unrelated kinds switch rather than blend.
    EXPECT_EQ(lerpShapeBorder(ShapeBorder::circle(), ShapeBorder::stadium(), 0.4).kind, ShapeKind::circle);
    // Half way from the default shape's radius of 0 to 10 is 5.
    EXPECT_EQ(lerpShapeBorder(ShapeBorder{}, ShapeBorder::rounded(BorderRadius::circular(10)), 0.5).borderRadius,
              BorderRadius::circular(5));
}

} // namespace
