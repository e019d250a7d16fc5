/*
 * Checks how a stream's values, errors and closing reach a builder widget, and how the stream
 * itself treats its listeners. The widget tests share a view whose builder records its latest
 * snapshot, so they send events, pump the host and read the record. The last two tests use the
 * stream without widgets: one changes the listeners from inside a delivery, the other delays
 * delivery until a manual clock runs its pending work.
 */
#include "kit/widgets/StreamBuilder.h"
#include "kit/host/OffscreenHost.h"

#include <gtest/gtest.h>

using namespace kit;
using namespace Qt::StringLiterals;

namespace {

// Written by the builder on each build and read by the test; shared ownership keeps it valid for
// both.
struct Seen {
    AsyncSnapshot<int> last{};
    int builds = 0;
};

// A null stream is allowed and stands for having none. Without an initial value the snapshot
// starts with no data, unless the stream already has a latest value.
WidgetRef streamView(std::shared_ptr<Broadcast<int>> stream, const std::shared_ptr<Seen>& seen,
                     std::optional<int> initial = {}) {
    return make<StreamBuilder<int>>({.stream = std::move(stream),
                                     .initialData = initial,
                                     .builder = [seen](BuildContext&, const AsyncSnapshot<int>& s) {
                                         seen->last = s;
                                         ++seen->builds;
                                         return SizedBox::shrink();
                                     }});
}

TEST(StreamBuilderTest, followsTheStreamEvents) {
    struct Case {
        const char* name;
        std::function<void(Broadcast<int>&)> events;
        ConnectionState state;
        std::optional<int> data;
        std::optional<QString> error;
    };
    // Each case starts with 5 as initial data, which therefore remains wherever no value gets
    // through. In the last case close() comes before add(9), so the 9 is dropped and the result is
    // done with 5.
    const Case cases[] = {
        {"nothing yet", [](auto&) {}, ConnectionState::waiting, 5, std::nullopt},
        {"latest value wins", [](auto& s) { s.add(1), s.add(2); }, ConnectionState::active, 2, std::nullopt},
        {"an error keeps the data", [](auto& s) { s.add(1), s.addError(u"lost"_s); }, ConnectionState::active, 1,
         u"lost"_s},
        {"a value after an error clears it", [](auto& s) { s.addError(u"lost"_s), s.add(3); }, ConnectionState::active,
         3, std::nullopt},
        {"close ends it", [](auto& s) { s.add(4), s.close(); }, ConnectionState::done, 4, std::nullopt},
        {"nothing after close", [](auto& s) { s.close(), s.add(9); }, ConnectionState::done, 5, std::nullopt},
    };
    for (const Case& c : cases) {
        auto stream = Broadcast<int>::create();
        auto seen = std::make_shared<Seen>();
        OffscreenHost host({100, 100});
        host.setRoot(streamView(stream, seen, 5));
        // Sent after the root is set, so the builder is already listening. All of a case's events
        // come before the one pump, and only the final snapshot is compared.
        c.events(*stream);
        host.pump();
        EXPECT_EQ(seen->last.connectionState, c.state) << c.name;
        EXPECT_EQ(seen->last.data, c.data) << c.name;
        EXPECT_EQ(seen->last.error, c.error) << c.name;
    }
}

TEST(StreamBuilderTest, startsFromTheLatestValueAndFromNoStream) {
    auto stream = Broadcast<int>::create();
    // Added before anyone listens: the stream remembers it, so the very first build is already
    // active with 8 and no pump is needed.
    stream->add(8);
    auto seen = std::make_shared<Seen>();
    OffscreenHost host({100, 100});
    host.setRoot(streamView(stream, seen));
    EXPECT_EQ(seen->last.connectionState, ConnectionState::active);
    EXPECT_EQ(seen->last.data, 8);
    host.setRoot(streamView(nullptr, seen));
    EXPECT_EQ(seen->last.connectionState, ConnectionState::none);
    EXPECT_FALSE(stream->hasListeners());
}

TEST(StreamBuilderTest, switchingStreamsDropsTheOldOne) {
    auto first = Broadcast<int>::create(), second = Broadcast<int>::create();
    auto seen = std::make_shared<Seen>();
    OffscreenHost host({100, 100});
    host.setRoot(streamView(first, seen));
    host.setRoot(streamView(second, seen));
    EXPECT_FALSE(first->hasListeners());
    first->add(1);
    second->add(2);
    host.pump();
    EXPECT_EQ(seen->last.data, 2);
    host.setRoot(SizedBox::shrink());
    EXPECT_FALSE(second->hasListeners());
    // Taken after the view has left the tree, so one more build caused by the 3 would show as a
    // difference.
    const int builds = seen->builds;
    second->add(3);
    host.pump();
    EXPECT_EQ(seen->builds, builds);
}

TEST(Broadcast, listenersJoiningOrLeavingWhileSending) {
    auto stream = Broadcast<int>::create();
    std::vector<int> got;
    // Declared ahead of the first listener because its callback captures both by reference.
    StreamSubscription late, second;
    StreamSubscription first = stream->listen({.onData = [&](const int& v) {
        got.push_back(v);
        second.cancel();
        // Without the check, the second value would replace the late subscription with a new one.
        if (!late.active()) late = stream->listen({.onData = [&](const int& w) { got.push_back(100 + w); }});
    }});
    second = stream->listen({.onData = [&](const int& v) { got.push_back(-v); }});
    // On 1, the first listener records 1 and cancels the second before its turn, so there is no
    // -1; the late one joins but does not get the value being sent. On 2, the first records 2 and
    // the late one 100 + 2 = 102.
    stream->add(1);
    stream->add(2);
    EXPECT_EQ(got, (std::vector<int>{1, 2, 102}));
    first.cancel();
    late = {};
    EXPECT_FALSE(stream->hasListeners());
    bool done = false;
    stream->close();
    (void)stream->listen({.onDone = [&] { done = true; }});
    EXPECT_TRUE(done) << "listening to a closed stream ends at once";
}

TEST(Broadcast, deferredStreamDeliversInALaterTurn) {
    // The manual clock is in place before the stream is created, and deliveries then wait for
    // runPending().
    base::ManualClock clock;
    base::ClockOverride useClock(clock);
    auto stream = Broadcast<int>::createDeferred();
    std::vector<QString> got;
    StreamSubscription a = stream->listen({.onData = [&](const int& v) { got.push_back(u"a"_s + QString::number(v)); },
                                           .onDone = [&] { got.push_back(u"a done"_s); }});
    StreamSubscription b =
        stream->listen({.onData = [&](const int& v) { got.push_back(u"b"_s + QString::number(v)); }});
    stream->add(1);
    // Joined after the first value: sees only what follows.
    StreamSubscription c =
        stream->listen({.onData = [&](const int& v) { got.push_back(u"c"_s + QString::number(v)); }});
    stream->add(2);
    EXPECT_TRUE(got.empty()) << "nothing arrives inside add()";
    // The latest value changes inside add(), ahead of any delivery.
    EXPECT_EQ(stream->latest(), 2);
    b.cancel(); // cancelled before delivery: gets nothing more
    stream->close();
    clock.runPending();
    // Values keep their sending order and the end comes after them. The cancelled listener loses
    // even the values sent while it was still active.
    EXPECT_EQ(got, (std::vector<QString>{u"a1"_s, u"a2"_s, u"c2"_s, u"a done"_s}));
    EXPECT_FALSE(stream->hasListeners());
}

} // namespace
