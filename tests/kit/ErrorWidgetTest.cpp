/*
 * Throws from widget builders and checks that the failure stays within its own slot. The exception
 * is reported to the KitErrors listeners and the host's error list, and an error widget takes the
 * place of what failed to build. The tests cover different thrown types, bounded and unbounded
 * parents, and recovery on a later build.
 */
#include "kit/widgets/ErrorWidget.h"
#include "KitPrinters.h"
#include "kit/host/OffscreenHost.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kit;
using namespace Qt::Literals::StringLiterals;

namespace {

// A listener on the error channel for the length of a test.
struct ChannelRecorder {
    std::vector<KitErrorDetails> seen{};
    // The listener captures this, so the recorder must not be moved, and the destructor has to
    // unregister it before seen is gone.
    int id = KitErrors::addListener([this](const KitErrorDetails& d) { seen.push_back(d); });
    ~ChannelRecorder() { KitErrors::removeListener(id); }
};

// Left: a box whose build throws while `fail` is set. Right: a counter that a tap increments.
WidgetRef throwingPage(std::shared_ptr<bool> fail, std::shared_ptr<int> taps, int generation) {
    // The flag is shared and read at build time, so a test can flip it afterwards. The generation
    // is copied and ends up in the message, which shows whose build failed.
    auto broken = make<Builder>({.builder = [fail, generation](BuildContext&) -> WidgetRef {
        if (*fail) throw std::runtime_error("bad data in row " + std::to_string(generation));
        return make<ColoredBox>({.color = Colors::white});
    }});
    auto counter =
        make<GestureDetector>({.onTap = [taps] { ++*taps; },
                               .child = make<ColoredBox>({.color = Color(0xFF00FF00), .child = SizedBox::expand()})});
    // Stretch gives both children the full height. The left one is fixed at 200 wide and the
    // counter takes the rest.
    return make<Row>({.crossAxisAlignment = CrossAxisAlignment::stretch,
                      .children = {make<SizedBox>({.key = valueKey(1), .width = 200, .child = broken}),
                                   make<Expanded>({.child = counter})}});
}

TEST(ErrorWidget, ThrowingBuildShowsErrorViewAndTheRestKeepsWorking) {
    // Declared before the host so that it already listens when the first tree is built.
    ChannelRecorder channel;
    OffscreenHost host({400, 200});
    auto fail = std::make_shared<bool>(true);
    auto taps = std::make_shared<int>(0);
    host.setRoot(throwingPage(fail, taps, 1));

    // One failed build must give one report, and it is there as soon as setRoot returns.
    ASSERT_EQ(channel.seen.size(), 1u);
    EXPECT_EQ(channel.seen[0].message, u"bad data in row 1");
    EXPECT_EQ(channel.seen[0].context, u"building Builder");
    ASSERT_EQ(host.errors().size(), 1u);
    EXPECT_TRUE(host.errors()[0].contains(u"bad data in row 1"));
    EXPECT_EQ(host.findElementsOfType<ErrorWidget>().size(), 1u);
    // The error view fills the slot and is red; the neighbour is painted and answers taps.
    EXPECT_EQ(host.sizeOf(valueKey(1)), Size(200, 200));
    // A point close to the bottom left corner shows that the red reaches the edges of the slot.
    // Ranges are used because the exact shade does not matter here.
    EXPECT_GT(host.pixel(2, 190).red(), 120);
    EXPECT_LT(host.pixel(2, 190).green(), 40);
    EXPECT_EQ(host.pixel(300, 100), QColor(0, 255, 0));
    host.tap({300, 100});
    EXPECT_EQ(*taps, 1);

    // The next frame builds normally once the data is good again.
    *fail = false;
    // The host's list keeps earlier errors, so it is emptied to make the check below speak for the
    // second build alone.
    host.clearErrors();
    host.setRoot(throwingPage(fail, taps, 2));
    EXPECT_TRUE(host.errors().empty());
    EXPECT_TRUE(host.findElementsOfType<ErrorWidget>().empty());
    EXPECT_EQ(host.pixel(2, 190), QColor(255, 255, 255));
    // The recorder was not cleared: still one entry means that the good build reported nothing.
    EXPECT_EQ(channel.seen.size(), 1u);
}

TEST(ErrorWidget, UnboundedParentGetsASmallBoxAndCustomBuilderIsUsed) {
    ChannelRecorder channel;
    // The builder is set for all error widgets, not for one host. This one wraps the usual view in
    // a keyed box of 10 by 10, so its use can be recognised by key and size.
    ErrorWidget::setBuilder([](const KitErrorDetails& d) -> WidgetRef {
        return make<SizedBox>({.key = valueKey(u"custom"_s),
                               .width = 10,
                               .height = 10,
                               .child = make<ErrorWidget>({.message = d.message})});
    });
    OffscreenHost host({400, 400});
    host.setRoot(make<Column>(
        {.mainAxisSize = MainAxisSize::min, .children = {make<Builder>({.builder = [](BuildContext&) -> WidgetRef {
                                                // Not a std::exception, yet its text must still
                                                // arrive as the message.
                                                throw QStringLiteral("a QString thrown");
                                            }})}}));
    // Restored before the first assertion, because a failing ASSERT leaves the test at once and
    // would let the custom builder leak into later tests.
    ErrorWidget::setBuilder({});
    ASSERT_EQ(channel.seen.size(), 1u);
    EXPECT_EQ(channel.seen[0].message, u"a QString thrown");
    EXPECT_EQ(host.sizeOf(valueKey(u"custom"_s)), Size(10, 10));

    // Now with the default builder, and with an int, which carries no text, so a general message
    // stands in for it.
    host.setRoot(make<Column>(
        {.mainAxisSize = MainAxisSize::min,
         .children = {make<Builder>({.key = valueKey(2), .builder = [](BuildContext&) -> WidgetRef { throw 42; }})}}));
    EXPECT_EQ(channel.seen.back().message, u"unknown error");
    // The column sets no limit on its child's height, so the error view cannot fill it and takes a
    // height of 100 instead.
    EXPECT_EQ(host.sizeOf(valueKey(2)).height, 100);
}

} // namespace
