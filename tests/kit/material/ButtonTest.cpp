/*
 * Checks the material buttons by what they paint, how large they are and whether a tap reaches
 * their callback. Each test lays a button out in an OffscreenHost, finds it by key or position,
 * and then reads pixels, sizes or the render object. Expected colours come from a default
 * ColorScheme or from ThemeData::light(), as the tests put no theme into the tree. A button counts
 * as disabled when it is given no onPressed.
 */
#include "kit/host/OffscreenHost.h"
#include "kit/material/Buttons.h"
#include "kit/widgets/Text.h"

#include <gtest/gtest.h>

using namespace kit;

namespace {

// The fills expected below are read from this default scheme, so they hold as long as a button
// without a theme above it falls back to the same values.
const ColorScheme scheme{};

// Works out what a translucent colour looks like over a white ground, as a screen pixel holds the
// mixed result. A channel of 0 at opacity 0.12 becomes 255 * 0.88, which rounds to 224; at opacity
// 1 the colour comes back unchanged.
QColor blendOnWhite(Color c) {
    const double a = c.opacity();
    auto mix = [a](int v) { return int(std::lround(v * a + 255 * (1 - a))); };
    return QColor(mix(c.red()), mix(c.green()), mix(c.blue()));
}

// Compares channel by channel and ignores alpha, so a translucent colour has to go through
// blendOnWhite first. The tolerance of 3 absorbs rounding in the blend.
bool near(QColor a, QColor b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST(Buttons, FillAndPressByKindAndState) {
    // The build function receives the press callback, so a disabled case can drop it and leave the
    // button without onPressed.
    struct Case {
        const char* name;
        std::function<WidgetRef(std::function<void()>)> build;
        bool enabled;
        Color fill; // over white, at a point of the button away from its label
    };
    auto label = [] { return make<SizedBox>({.width = 10, .height = 10}); };
    const std::vector<Case> cases{
        {"elevated", [&](auto f) { return make<ElevatedButton>({.onPressed = f, .child = label()}); }, true,
         scheme.primary},
        {"elevated disabled", [&](auto) { return make<ElevatedButton>({.child = label()}); }, false,
         scheme.onSurface.withOpacity(0.12)},
        {"text", [&](auto f) { return make<TextButton>({.onPressed = f, .child = label()}); }, true, Colors::white},
        {"outlined", [&](auto f) { return make<OutlinedButton>({.onPressed = f, .child = label()}); }, true,
         Colors::white},
        {"styled",
         [&](auto f) {
             // A style given to the button itself must win over the scheme's primary colour.
             return make<ElevatedButton>({.style = ElevatedButton::styleFrom({.backgroundColor = Colors::red}),
                                          .onPressed = f,
                                          .child = label()});
         },
         true, Colors::red},
    };
    for (const Case& c : cases) {
        // A fresh host for each case keeps presses and running animations of one button out of the
        // next.
        OffscreenHost host({200, 100});
        int presses = 0;
        const auto key = valueKey(u"b");
        host.setRoot(make<ColoredBox>(
            {.color = Colors::white,
             .child = make<Center>({.child = make<SizedBox>({.key = key, .child = c.build([&] { ++presses; })})})}));
        // The key is on a box around the button, so the rectangle includes the margin added for
        // touch and not just the painted shape.
        const Rect r = host.globalRect(key);
        EXPECT_EQ(r.height(), 48) << c.name; // padded to the touch target
        EXPECT_GE(r.width(), 64) << c.name;
        // The sample is 4 pixels in from the left on the middle row. With a width of at least 64
        // and a centred label of 10, the label starts 27 or more pixels in, so the fill is what
        // gets read.
        EXPECT_TRUE(near(host.pixel(r.left + 4, r.center().dy), blendOnWhite(c.fill)))
            << c.name << " " << host.pixel(r.left + 4, r.center().dy).name().toStdString();
        host.tap(r.center());
        EXPECT_EQ(presses, c.enabled ? 1 : 0) << c.name;
    }
}

TEST(Buttons, ElevationRisesWhilePressed) {
    OffscreenHost host({200, 100});
    host.setRoot(make<Center>({.child = make<ElevatedButton>({.onPressed = [] {}, .child = make<SizedBox>({})})}));
    // Looks the render object up anew on each call instead of keeping a pointer across rebuilds.
    // It gives null if no Material has one, which the ASSERT below catches before the elevation is
    // read.
    auto surface = [&] {
        for (Element* e : host.findElementsOfType<Material>())
            if (auto* r = dynamic_cast<RenderMaterial*>(e->findRenderObject())) return r;
        // The cast gives both returns the same type, which the lambda needs to deduce its result.
        return static_cast<RenderMaterial*>(nullptr);
    };
    ASSERT_NE(surface(), nullptr);
    EXPECT_EQ(surface()->look().elevation, 2);
    // (100, 50) is the middle of the 200 by 100 host, where Center puts the button. The pointer
    // stays down while the frames settle, so the raised value is read at the end of the change and
    // not halfway.
    host.pointerDown({100, 50});
    host.pumpAndSettle();
    EXPECT_EQ(surface()->look().elevation, 8);
    host.pointerUp();
    host.pumpAndSettle();
    EXPECT_EQ(surface()->look().elevation, 2);
}

// A button told to fill a width fills it; the tap target pads only its height, and a tap in that margin presses.
TEST(Buttons, FillsATightWidthAndTakesTapsInItsMargin) {
    OffscreenHost host({300, 200});
    int presses = 0;
    const auto outer = valueKey(u"outer");
    host.setRoot(make<ColoredBox>(
        {.color = Colors::white,
         .child = make<Align>(
             {.alignment = Alignment::topLeft(),
              .child = make<SizedBox>(
                  {.key = outer,
                   .width = 240,
                   .child = make<ElevatedButton>(
                       {.onPressed = [&] { ++presses; }, .child = make<SizedBox>({.width = 10, .height = 10})})})})}));
    const Rect r = host.globalRect(outer);
    EXPECT_EQ(r.width(), 240);
    EXPECT_EQ(r.height(), 48);
    // The fill reaches both ends of the width, on the middle row.
    for (double x : {r.left + 3, r.right - 3})
        EXPECT_TRUE(near(host.pixel(x, r.center().dy), blendOnWhite(scheme.primary)))
            << x << " " << host.pixel(x, r.center().dy).name().toStdString();
    // The visible button is 36 high; its top margin is white and still presses it.
    EXPECT_TRUE(near(host.pixel(r.center().dx, r.top + 2), QColor(Qt::white)));
    // The button of 36 sits in the middle of 48, which leaves a margin of 6 above it; 2 pixels
    // below the top is inside that margin.
    host.tap({r.center().dx, r.top + 2});
    EXPECT_EQ(presses, 1);
}

TEST(Buttons, IconButtonAndFloatingButtonSizes) {
    struct Case {
        const char* name;
        WidgetRef button;
        Size size;
    };
    // The extended button shows that the width follows its label: 60 for the label and 40 around
    // it make 100.
    const std::vector<Case> cases{
        {"icon button", make<IconButton>({.onPressed = [] {}, .icon = make<SizedBox>({})}), {48, 48}},
        {"fab", make<FloatingActionButton>({.onPressed = [] {}}), {56, 56}},
        {"mini fab", make<FloatingActionButton>({.mini = true, .onPressed = [] {}}), {40, 40}},
        {"extended fab",
         FloatingActionButton::extended({.onPressed = [] {}}, make<SizedBox>({.width = 60, .height = 10})),
         {100, 48}},
    };
    for (const Case& c : cases) {
        OffscreenHost host({300, 300});
        const auto key = valueKey(u"b");
        // Center lets the button choose its own size; the host is larger than the largest case, so
        // it does not limit the result.
        host.setRoot(make<Center>({.child = make<SizedBox>({.key = key, .child = c.button})}));
        EXPECT_EQ(host.sizeOf(key), c.size) << c.name;
    }
}

TEST(Buttons, DisabledIconButtonUsesTheDisabledColour) {
    OffscreenHost host({100, 100});
    Color seen{};
    // Reads the colour the button hands down to its icon, so no icon has to be painted. The value
    // is refreshed only when this builder runs.
    auto probe = make<Builder>({.builder = [&](BuildContext& c) {
        seen = *IconTheme::of(c).color;
        return make<SizedBox>({});
    }});
    host.setRoot(make<Center>({.child = make<IconButton>({.icon = probe})}));
    EXPECT_EQ(seen, ThemeData::light().disabledColor);
    // The same probe is used again, so this passes only if the change of icon colour makes its
    // builder run a second time. A colour given to an enabled button wins over the theme.
    host.setRoot(make<Center>({.child = make<IconButton>({.color = Colors::red, .onPressed = [] {}, .icon = probe})}));
    EXPECT_EQ(seen, Colors::red);
}

} // namespace
