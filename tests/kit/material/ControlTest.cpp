/*
 * Checks the material controls, tiles, chips, progress indicators and badges through an
 * OffscreenHost, by sampled pixels, measured sizes and the values their callbacks report. The
 * controls do not keep their value: a tap reports the new one, and the test has to set the root
 * again to show it. Time passes when the host is pumped, so animations can be looked at partway or
 * after a known number of milliseconds. Colours are expected from the light theme, which the tests
 * do not install themselves.
 */
#include "kit/host/OffscreenHost.h"
#include "kit/material/Chip.h"
#include "kit/material/ListTile.h"
#include "kit/material/Progress.h"
#include "kit/widgets/Text.h"

#include <gtest/gtest.h>

using namespace kit;
using namespace Qt::Literals::StringLiterals;

namespace {

// Source of the expected colours; the controls must fall back to the same values when no theme is
// above them.
const ThemeData theme = ThemeData::light();

// Alpha is not compared, so a translucent theme colour has to be blended with its background
// before it is passed as b.
bool near(QColor a, Color b, int tolerance = 6) {
    const QColor q = b.toQColor();
    return std::abs(a.red() - q.red()) <= tolerance && std::abs(a.green() - q.green()) <= tolerance &&
           std::abs(a.blue() - q.blue()) <= tolerance;
}

// Gives the control an opaque white ground, which makes sampled colours predictable, and a Center,
// so that it takes its own size instead of the host's.
WidgetRef onWhite(WidgetRef w) {
    return make<ColoredBox>({.color = Colors::white, .child = make<Center>({.child = std::move(w)})});
}

TEST(Checkbox, PaintsEachState) {
    struct Case {
        const char* name;
        // An empty value is the third, mixed state and not a missing one.
        std::optional<bool> value;
        bool enabled;
        Color centre; // the middle of the box, beside the mark
        Color edge;   // the box's outline
    };
    const std::vector<Case> cases{
        {"unchecked", false, true, Colors::white, theme.unselectedWidgetColor},
        {"checked", true, true, theme.toggleableActiveColor, theme.toggleableActiveColor},
        {"mixed", std::nullopt, true, theme.toggleableActiveColor, theme.toggleableActiveColor},
        {"disabled checked", true, false, theme.disabledColor, theme.disabledColor},
        {"disabled unchecked", false, false, Colors::white, theme.disabledColor},
    };
    for (const Case& c : cases) {
        OffscreenHost host({48, 48});
        // Tristate is on for all cases, since the mixed one needs it and the others must look the
        // same with it.
        Checkbox::Props p{.value = c.value, .tristate = true};
        // Having a callback is what enables the box; it does nothing because this test never taps.
        if (c.enabled) p.onChanged = [](std::optional<bool>) {};
        host.setRoot(onWhite(make<Checkbox>(p)));
        // The disabled colour may be translucent, so it is mixed with white before comparing. The
        // conversion to int cuts off the fraction, an error below one step that near's tolerance
        // covers.
        auto onWhiteColor = [](Color x) {
            const double a = x.opacity();
            return Color::fromARGB(255, int(x.red() * a + 255 * (1 - a)), int(x.green() * a + 255 * (1 - a)),
                                   int(x.blue() * a + 255 * (1 - a)));
        };
        // The middle of the 48 by 48 host is (24, 24); going 4 left and 4 down misses the mark but
        // stays inside the box.
        EXPECT_TRUE(near(host.pixel(20, 28), onWhiteColor(c.centre))) << c.name;
        // This point is 8.5 left of the middle, on the outline. The wide tolerance of 40 leaves
        // room for an outline that shares its pixel with a neighbouring colour.
        EXPECT_TRUE(near(host.pixel(15.5, 24), onWhiteColor(c.edge), 40)) << c.name;
    }
}

TEST(Checkbox, TapsCycleThroughTheStates) {
    struct Case {
        std::optional<bool> from;
        bool tristate;
        std::optional<bool> to;
    };
    // With two states a tap flips the value. With three the order is false, true, mixed and back
    // to false, so a tap on a checked box reports an empty value.
    const std::vector<Case> cases{{false, false, true},
                                  {true, false, false},
                                  {false, true, true},
                                  {true, true, std::nullopt},
                                  {std::nullopt, true, false}};
    for (const Case& c : cases) {
        OffscreenHost host({48, 48});
        // The outer optional tells whether the callback ran at all, the inner one is the value it
        // reported. Without the two levels, a reported mixed state would look like no call.
        std::optional<std::optional<bool>> got{};
        host.setRoot(make<Checkbox>(
            {.value = c.from, .tristate = c.tristate, .onChanged = [&](std::optional<bool> v) { got = v; }}));
        host.tap({24, 24});
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, c.to);
    }
}

TEST(Switch, TogglesByTapAndByDragAndMovesItsThumbOnTheClock) {
    OffscreenHost host({59, 48});
    bool value = false;
    // Rebuilds the switch from the current value. The callback only changes the variable, so after
    // a tap nothing new is shown until this runs again.
    auto show = [&] { host.setRoot(onWhite(make<Switch>({.value = value, .onChanged = [&](bool v) { value = v; }}))); };
    show();
    const Color active = theme.toggleableActiveColor;
    // (43, 24) lies in the right half, where the thumb arrives when the switch is on, so the
    // active colour must not be there yet.
    EXPECT_FALSE(near(host.pixel(43, 24), active));
    host.tap({30, 24});
    EXPECT_TRUE(value);
    show();
    host.pump(std::chrono::milliseconds(50));
    EXPECT_FALSE(near(host.pixel(43, 24), active)); // still on its way
    // A parent that rebuilds every frame does not hold the thumb back.
    for (int i = 0; i < 6; ++i) {
        // Six rounds of 50 ms bring the total since the change to 350 ms. Each round hands over a
        // new widget with the same value; if that restarted the movement, the thumb would never
        // arrive.
        show();
        host.pump(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(near(host.pixel(43, 24), active));
    // The drag goes from x 40 to x 10, far enough left to turn the switch off.
    host.drag({40, 24}, {-30, 0});
    EXPECT_FALSE(value);
}

TEST(Switch, DisabledSwitchIgnoresTaps) {
    OffscreenHost host({59, 48});
    // With no onChanged there is no value to watch, so the test looks at the host's errors
    // instead, where a call to the empty callback should show up.
    host.setRoot(make<Switch>({.value = true}));
    host.tap({30, 24});
    EXPECT_TRUE(host.errors().empty());
}

TEST(Radio, SelectsItsValueAndTogglesOffWhenAsked) {
    OffscreenHost host({48, 48});
    std::optional<std::optional<int>> got{};
    // Clears the last answer before each new state, so that a later check cannot pass on an old
    // call.
    auto show = [&](std::optional<int> group, bool toggleable) {
        got.reset();
        host.setRoot(onWhite(make<Radio<int>>(
            {.value = 2, .groupValue = group, .toggleable = toggleable, .onChanged = [&](std::optional<int> v) {
                 got = v;
             }})));
    };
    // The group holds 1 and this button stands for 2, so it is not selected: its middle stays
    // white and a tap reports 2.
    show(1, false);
    EXPECT_TRUE(near(host.pixel(24, 24), Colors::white));
    host.tap({24, 24});
    EXPECT_EQ(got, std::optional<std::optional<int>>(2));
    show(2, false);
    EXPECT_TRUE(near(host.pixel(24, 24), theme.toggleableActiveColor));
    host.tap({24, 24});
    // A tap on the button already selected reports nothing, as the selection would not change.
    EXPECT_FALSE(got.has_value());
    show(2, true);
    host.tap({24, 24});
    // With toggleable on, the same tap clears the selection: the callback does run, with an empty
    // value. The inner optional is spelled out because a bare nullopt would mean that no call
    // came.
    EXPECT_EQ(got, std::optional<std::optional<int>>(std::optional<int>{}));
}

TEST(ListTile, HeightsFollowTheirLines) {
    auto text = [](const char16_t* s) { return make<Text>({.data = QString::fromUtf16(s)}); };
    struct Case {
        const char* name;
        ListTile::Props props;
        double height;
    };
    const std::vector<Case> cases{
        {"one line", {.title = text(u"a")}, 56},
        {"one line dense", {.title = text(u"a"), .dense = true}, 48},
        {"two lines", {.title = text(u"a"), .subtitle = text(u"b")}, 72},
        {"three lines", {.title = text(u"a"), .subtitle = text(u"b"), .isThreeLine = true}, 88},
    };
    for (const Case& c : cases) {
        OffscreenHost host({300, 200});
        const auto key = valueKey(u"t");
        // The column lets the tile choose its own height instead of stretching it to the host's
        // 200, and the keyed box around it is what gets measured.
        host.setRoot(make<Column>({.children = {make<SizedBox>({.key = key, .child = make<ListTile>(c.props)})}}));
        EXPECT_EQ(host.sizeOf(key).height, c.height) << c.name;
    }
}

TEST(ListTile, ControlTilesToggleOnAnyTap) {
    OffscreenHost host({300, 100});
    std::optional<bool> box = false;
    bool sw = false;
    host.setRoot(make<Column>({.children = {
                                   make<CheckboxListTile>({.value = box,
                                                           .tile = {.title = make<Text>({.data = u"box"_s})},
                                                           .onChanged = [&](std::optional<bool> v) { box = v; }}),
                                   make<SwitchListTile>({.value = sw,
                                                         .tile = {.title = make<Text>({.data = u"switch"_s})},
                                                         .onChanged = [&](bool v) { sw = v; }}),
                               }}));
    // A tile with one line is 56 high, so the first has its middle at 28 and the second at 56 + 28
    // = 84. The taps fall near the left end, to show that the tile as a whole reacts.
    host.tap({40, 28});
    host.tap({40, 84});
    EXPECT_EQ(box, std::optional<bool>(true));
    EXPECT_TRUE(sw);
}

TEST(Chips, SelectionAndDeletion) {
    OffscreenHost host({300, 100});
    std::vector<std::string> log;
    const auto choice = valueKey(u"choice");
    const auto input = valueKey(u"input");
    host.setRoot(make<Row>(
        {.children = {
             make<SizedBox>(
                 {.key = choice,
                  .child = make<ChoiceChip>({.label = make<Text>({.data = u"A"_s}),
                                             .selected = true,
                                             .onSelected = [&](bool s) { log.push_back(s ? "on" : "off"); }})}),
             make<SizedBox>({.key = input,
                             .child = make<InputChip>(
                                 {.label = make<Text>({.data = u"B"_s}), .onDeleted = [&] { log.push_back("del"); }})}),
         }}));
    // The size is taken at the box around the chip, so it includes the margin for touch.
    EXPECT_EQ(host.sizeOf(choice).height, 48); // 32 high, padded to the touch target
    // The chip is already selected, so the tap must report false, logged as "off".
    host.tap(host.globalRect(choice).center());
    const Rect r = host.globalRect(input);
    // Aims 16 pixels in from the right end, on the middle row, where the chip has its delete
    // button; a tap there must log "del".
    host.tap({r.right - 16, r.center().dy});
    EXPECT_EQ(log, (std::vector<std::string>{"off", "del"}));
}

TEST(Progress, DeterminateBarFillsItsShare) {
    OffscreenHost host({200, 4});
    host.setRoot(make<ColoredBox>(
        {.color = Colors::white, .child = make<LinearProgressIndicator>({.value = 0.25, .color = Colors::blue})}));
    // A quarter of 200 is 50, so x 20 is inside the filled part and x 100 outside it. A bar with a
    // fixed value has nothing to animate and must leave no frame scheduled.
    EXPECT_TRUE(near(host.pixel(20, 2), Colors::blue));
    EXPECT_FALSE(near(host.pixel(100, 2), Colors::blue));
    EXPECT_FALSE(host.hasScheduledFrame());
}

TEST(Progress, IndeterminateIndicatorsKeepAnimating) {
    for (bool circular : {false, true}) {
        OffscreenHost host({100, 100});
        WidgetRef w = circular ? make<CircularProgressIndicator>({}) : make<LinearProgressIndicator>({});
        host.setRoot(make<Center>({.child = make<SizedBox>({.width = 80, .child = w})}));
        // Held by value, so it keeps the pixels of the first frame for the comparison after 300
        // ms.
        const QImage first = host.image();
        host.pump(std::chrono::milliseconds(300));
        // An indicator without a value must keep asking for frames, or it would stand still after
        // the first.
        EXPECT_TRUE(host.hasScheduledFrame());
        EXPECT_NE(host.image(), first) << circular;
    }
}

TEST(Badge, DotOrLabelAtTheTopEnd) {
    OffscreenHost host({100, 100});
    host.setRoot(onWhite(make<Badge>({.child = make<SizedBox>({.width = 24, .height = 24})})));
    // A 6-pixel dot at the child's top right corner (the child sits at 38..62).
    EXPECT_TRUE(near(host.pixel(59, 41), theme.colorScheme.error));
    host.setRoot(onWhite(make<Badge>({.isLabelVisible = false, .child = make<SizedBox>({.width = 24, .height = 24})})));
    // With the label hidden, the same point must show the white ground.
    EXPECT_TRUE(near(host.pixel(59, 41), Colors::white));
}

} // namespace

namespace {

TEST(Chips, FilterChipMakesRoomForItsCheckMarkWhenSelected) {
    // Measures the chip in a host of its own for each state, so the two widths differ by the
    // selection alone and no animation from one to the other plays a part.
    auto width = [](bool selected) {
        OffscreenHost host({300, 100});
        const auto key = valueKey(u"chip");
        host.setRoot(make<Center>(
            {.child = make<SizedBox>(
                 {.key = key,
                  .child = make<FilterChip>(
                      {.label = make<Text>({.data = u"F"_s}), .selected = selected, .onSelected = [](bool) {}})})}));
        return host.sizeOf(key).width;
    };
    // Comparing the two widths cancels out the label, whose width depends on the font; what
    // remains is the 24 added for the check mark.
    EXPECT_EQ(width(true), width(false) + 24);
}

} // namespace
