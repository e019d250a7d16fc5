#include "kit/gestures/Arena.h"
#include "kit/host/OffscreenHost.h"
#include "kit/widgets/GestureDetector.h"

#include <gtest/gtest.h>

#include <span>

using namespace kit;

namespace {

using Log = std::vector<std::string>;

WidgetRef logging(Log& log, const std::string& name) {
    return make<Listener>({
        .key = valueKey(name),
        .behavior = HitTestBehavior::opaque,
        .onPointerDown = [&log, name](const PointerEvent&) { log.push_back(name + ":down"); },
        .onPointerMove = [&log, name](const PointerEvent&) { log.push_back(name + ":move"); },
        .onPointerUp = [&log, name](const PointerEvent&) { log.push_back(name + ":up"); },
        .child = make<ColoredBox>({.color = Colors::orange}),
    });
}

TEST(PointerRoutingLifetime, HeldPointerSkipsTargetsThatWentAway) {
    struct Case {
        const char* name;
        bool replace; // a new listener in its place, or nothing that listens
    };
    for (const Case& c : {Case{"replaced", true}, Case{"removed", false}}) {
        SCOPED_TRACE(c.name);
        OffscreenHost host({100, 100});
        Log log;
        host.setRoot(logging(log, "old"));
        host.pointerDown({50, 50});
        host.setRoot(c.replace ? logging(log, "new") : make<ColoredBox>({}));
        host.pointerMove({55, 50});
        host.pointerUp();
        // The new listener was not under the pointer when it went down: it hears nothing of this press.
        EXPECT_EQ(log, Log{"old:down"});
        host.tap({50, 50});
        if (c.replace) {
            EXPECT_EQ(log, (Log{"old:down", "new:down", "new:up"}));
        }
    }
}

// Shows a listener that takes itself away after two seconds, as a toast does.
class Toast : public StatefulWidget {
public:
    explicit Toast(Log& log)
        : log_(log) {}
    std::unique_ptr<State> createState() const override;
    Log& log_;
};

class ToastState : public StateOf<Toast> {
public:
    void initState() override {
        timer_ =
            base::currentClock().singleShot(std::chrono::seconds(2), [this] { setState([this] { shown_ = false; }); });
    }
    WidgetRef build(BuildContext&) override { return shown_ ? logging(widget().log_, "toast") : make<ColoredBox>({}); }

private:
    bool shown_ = true;
    base::ScopedTimer timer_{};
};

std::unique_ptr<State> Toast::createState() const {
    return std::make_unique<ToastState>();
}

TEST(PointerRoutingLifetime, ToastClosingUnderAHeldFinger) {
    OffscreenHost host({100, 100});
    Log log;
    host.setRoot(std::make_shared<const Toast>(log));
    host.pointerDown({50, 50});
    host.pump(std::chrono::seconds(3));
    ASSERT_TRUE(host.globalRect(valueKey(std::string("toast"))).isEmpty());
    host.pointerMove({60, 50});
    host.pointerUp();
    EXPECT_EQ(log, Log{"toast:down"});
}

TEST(PointerRoutingLifetime, DragDetectorSwappedOutMidDrag) {
    OffscreenHost host({200, 100});
    Log log;
    auto draggable = make<GestureDetector>({
        .onHorizontalDragUpdate = [&](const DragUpdateDetails&) { log.push_back("update"); },
        .onHorizontalDragEnd = [&](const DragEndDetails&) { log.push_back("end"); },
        .onHorizontalDragCancel = [&] { log.push_back("cancel"); },
        .child = make<ColoredBox>({}),
    });
    host.setRoot(draggable);
    host.pointerDown({20, 50});
    host.pointerMove({60, 50});
    ASSERT_FALSE(log.empty());
    const Log before = log;
    host.setRoot(make<ColoredBox>({}));
    host.pointerMove({100, 50});
    host.pointerUp();
    EXPECT_EQ(log, before);
    // The view's arena is whole: a new detector wins its next drag.
    host.setRoot(draggable);
    log.clear();
    host.drag({20, 50}, {100, 0}, 2);
    EXPECT_EQ(log, (Log{"update", "update", "end"}));
}

using Rebuild = std::function<void(const char*)>;
struct RebuildCase {
    const char* name;
    // Binds another gesture beside the one whose callback rebuilds, so that routing has another recogniser to reach.
    std::function<WidgetRef(const Rebuild& rebuild, Log& log)> detector;
    std::function<void(OffscreenHost&)> gesture;
    Log expected;
    // Where swapping the recognisers is heard differently from removing the detector.
    std::optional<Log> swapped{};
};
using SetRoot = void (*)(OffscreenHost&, WidgetRef);

// The rebuild takes the detector away, or keeps its state and swaps every recogniser for those of `swapIn`.
// `setRoot` puts a tree in the host, with or without the view's arena above it.
void expectRebuildsSurvived(std::span<const RebuildCase> cases, SetRoot setRoot, const WidgetRef& swapIn) {
    for (const RebuildCase& c : cases) {
        for (const bool keepDetector : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (keepDetector ? ", recognisers swapped" : ", detector removed"));
            OffscreenHost host({200, 100});
            Log log;
            const WidgetRef after = keepDetector ? swapIn : make<ColoredBox>({});
            // Logs after the rebuild, from the callback whose detector is gone by then.
            const Rebuild rebuild = [&host, &log, after, setRoot](const char* what) {
                setRoot(host, after);
                log.push_back(what);
            };
            setRoot(host, c.detector(rebuild, log));
            c.gesture(host);
            EXPECT_EQ(log, keepDetector ? c.swapped.value_or(c.expected) : c.expected);
            EXPECT_TRUE(host.errors().empty());
            // The arena is whole: a new detector wins its next tap.
            setRoot(host,
                    make<GestureDetector>({.onTap = [&log] { log.push_back("tap"); }, .child = make<ColoredBox>({})}));
            log.clear();
            host.tap({50, 50});
            EXPECT_EQ(log, Log{"tap"});
        }
    }
}

TEST(PointerRoutingLifetime, GestureCallbackRebuildsTheTreeMidRoute) {
    const auto tapLogger = [](Log& log) { return [&log] { log.push_back("tap"); }; };
    const RebuildCase cases[] = {
        {"drag down",
         [&](const Rebuild& rebuild, Log& log) {
             return make<GestureDetector>(
                 {.onTap = tapLogger(log),
                  .onHorizontalDragDown = [rebuild](const DragDownDetails&) { rebuild("down"); },
                  .child = make<ColoredBox>({})});
         },
         [](OffscreenHost& host) { host.tap({50, 50}); },
         {"down"}},
        {"drag update",
         [&](const Rebuild& rebuild, Log& log) {
             return make<GestureDetector>({
                 .onTap = tapLogger(log),
                 .onHorizontalDragUpdate = [rebuild](const DragUpdateDetails&) { rebuild("update"); },
                 .child = make<ColoredBox>({}),
             });
         },
         [](OffscreenHost& host) { host.drag({20, 50}, {120, 0}, 4); },
         {"update"}},
        {"tap up",
         [&](const Rebuild& rebuild, Log& log) {
             return make<GestureDetector>({.onTapUp = [rebuild](const TapUpDetails&) { rebuild("up"); },
                                           .onTap = tapLogger(log),
                                           .child = make<ColoredBox>({})});
         },
         [](OffscreenHost& host) { host.tap({50, 50}); },
         {"up", "tap"}},
        {"long press",
         [&](const Rebuild& rebuild, Log& log) {
             return make<GestureDetector>({
                 .onTap = tapLogger(log),
                 .onLongPressStart = [rebuild](const LongPressStartDetails&) { rebuild("start"); },
                 .onLongPress = [&log] { log.push_back("press"); },
                 .child = make<ColoredBox>({}),
             });
         },
         [](OffscreenHost& host) {
             host.pointerDown({50, 50});
             host.pump(std::chrono::milliseconds(600));
             host.pointerUp();
         },
         {"start", "press"}},
    };
    expectRebuildsSurvived(
        cases, [](OffscreenHost& host, WidgetRef root) { host.setRoot(std::move(root)); },
        make<GestureDetector>({.onDoubleTap = [] {}, .child = make<ColoredBox>({})}));
}

// A detector at the root of a bare binding: no arena scope above it, so it decides in an arena of its own.
void setBareRoot(OffscreenHost& host, WidgetRef root) {
    host.binding().setRootWidget(std::move(root));
    host.pump();
}

TEST(PointerRoutingLifetime, TimerCallbackRebuildsTheTreeOfALoneDetector) {
    const auto logger = [](Log& log, const char* what) { return [&log, what] { log.push_back(what); }; };
    const auto holdPast = [](Duration timeout) {
        return [timeout](OffscreenHost& host) {
            host.pointerDown({50, 50});
            host.pump(timeout + std::chrono::milliseconds(100));
            host.pointerUp();
            host.pump();
        };
    };
    const auto doubleTapGap = [](OffscreenHost& host) {
        host.tap({50, 50});
        host.pump(kDoubleTapTimeout);
    };
    const RebuildCase cases[] = {
        {"long press start",
         [&](const Rebuild& rebuild, Log& log) {
             return make<GestureDetector>({
                 .onTap = logger(log, "tap"),
                 .onLongPressStart = [rebuild](const LongPressStartDetails&) { rebuild("start"); },
                 .onLongPress = logger(log, "press"),
                 .child = make<ColoredBox>({}),
             });
         },
         holdPast(kLongPressTimeout),
         {"start", "press"}},
        // The long press wins at its deadline and so cancels the tap, whose callback rebuilds.
        {"tap cancelled by the long press",
         [&](const Rebuild& rebuild, Log& log) {
             return make<GestureDetector>({
                 .onTapDown = [](const TapDownDetails&) {},
                 .onTapCancel = [rebuild] { rebuild("cancel"); },
                 .onLongPress = logger(log, "press"),
                 .child = make<ColoredBox>({}),
             });
         },
         holdPast(kLongPressTimeout),
         {"cancel"}},
        // No second tap comes: the held first tap goes to the single tap when the wait is over.
        {"tap after the double tap's wait",
         [&](const Rebuild& rebuild, Log& log) {
             return make<GestureDetector>({
                 .onTap = [rebuild] { rebuild("tap"); },
                 .onDoubleTap = logger(log, "double"),
                 .child = make<ColoredBox>({}),
             });
         },
         doubleTapGap,
         {"tap"}},
        // A second press held until the long press wins it cancels the double tap.
        {"double tap cancelled by the long press",
         [&](const Rebuild& rebuild, Log& log) {
             return make<GestureDetector>({
                 .onTap = logger(log, "tap"),
                 .onDoubleTap = logger(log, "double"),
                 .onDoubleTapCancel = [rebuild] { rebuild("double cancel"); },
                 .onLongPress = logger(log, "press"),
                 .child = make<ColoredBox>({}),
             });
         },
         [holdPast](OffscreenHost& host) {
             host.tap({50, 50});
             holdPast(kLongPressTimeout)(host);
         },
         {"double cancel"},
         // The double tap goes first and hands the held first tap to the old single tap, which is still there.
         Log{"tap", "double cancel"}},
    };
    // Swaps in a recogniser none of the cases binds.
    expectRebuildsSurvived(
        cases, setBareRoot,
        make<GestureDetector>({.onScaleEnd = [](const ScaleEndDetails&) {}, .child = make<ColoredBox>({})}));
}

TEST(PointerRoutingLifetime, HeldTapGoesToTheOthersWhenTheDoubleTapGoesAway) {
    OffscreenHost host({100, 100});
    ViewGestures gestures(host.binding());
    Log log;
    auto inner =
        make<GestureDetector>({.onDoubleTap = [&] { log.push_back("double"); }, .child = make<ColoredBox>({})});
    auto outer = [&](WidgetRef child) {
        return make<GestureArenaScope>({.arena = &gestures.arena(),
                                        .child = make<GestureDetector>({
                                            .behavior = HitTestBehavior::opaque,
                                            .onTap = [&] { log.push_back("tap"); },
                                            .child = child,
                                        })});
    };
    host.setRoot(outer(inner));
    host.tap({50, 50});
    EXPECT_TRUE(log.empty()); // waiting for a second tap
    host.setRoot(outer(make<ColoredBox>({})));
    EXPECT_EQ(log, Log{"tap"});
    host.pump(std::chrono::seconds(1));
    host.tap({50, 50});
    EXPECT_EQ(log, (Log{"tap", "tap"}));
    // The recognisers leave the arena as the tree goes: the tree goes before the arena.
    host.setRoot(make<ColoredBox>({}));
}

// A member that leaves every arena when destroyed, as recognisers do, and may destroy another when told.
class Member : public GestureArenaMember {
public:
    Member(GestureArenaManager& arena, Log& log, std::string name)
        : arena_(arena)
        , log_(log)
        , name_(std::move(name)) {}
    ~Member() override { arena_.leaveAll(this); }
    void acceptGesture(int) override { told("won"); }
    void rejectGesture(int) override { told("lost"); }
    std::unique_ptr<Member>* destroysOnNews = nullptr;

private:
    void told(const std::string& what) {
        log_.push_back(name_ + ":" + what);
        if (destroysOnNews) destroysOnNews->reset();
    }
    GestureArenaManager& arena_;
    Log& log_;
    std::string name_;
};

TEST(PointerRoutingLifetime, ArenaSkipsMembersDestroyedWhileItAnnounces) {
    enum class Decision { sweep, claim, reject };
    struct Case {
        const char* name;
        // The first member wins at the sweep, the last one claims the win, or the first one drops out.
        Decision decision;
        Log expected;
    };
    for (const Case& t :
         {Case{"sweep", Decision::sweep, {"a:won", "c:lost"}}, Case{"claim", Decision::claim, {"a:lost", "c:won"}},
          Case{"reject", Decision::reject, {"a:lost", "c:won"}}}) {
        SCOPED_TRACE(t.name);
        GestureArenaManager arena;
        Log log;
        auto a = std::make_unique<Member>(arena, log, "a");
        auto b = std::make_unique<Member>(arena, log, "b");
        auto c = std::make_unique<Member>(arena, log, "c");
        a->destroysOnNews = &b;
        for (Member* m : {a.get(), b.get(), c.get()})
            arena.add(1, m);
        arena.close(1);
        switch (t.decision) {
        case Decision::sweep:
            arena.sweep(1);
            break;
        case Decision::claim:
            arena.resolve(1, c.get(), GestureDisposition::accepted);
            break;
        case Decision::reject:
            arena.resolve(1, a.get(), GestureDisposition::rejected);
            break;
        }
        EXPECT_EQ(b, nullptr);
        EXPECT_EQ(log, t.expected);
        EXPECT_FALSE(arena.hasArena(1));
    }
}

TEST(PointerRoutingLifetime, ArenaResolvesWithoutMembersThatLeft) {
    GestureArenaManager arena;
    Log log;
    auto a = std::make_unique<Member>(arena, log, "a");
    auto b = std::make_unique<Member>(arena, log, "b");
    arena.add(1, a.get());
    arena.add(1, b.get());
    arena.add(2, a.get());
    arena.close(1);
    arena.hold(2);
    a.reset();
    EXPECT_EQ(log, Log{"b:won"});
    EXPECT_FALSE(arena.hasArena(1));
    arena.release(2);
    arena.sweep(2);
    EXPECT_EQ(log, Log{"b:won"});
    EXPECT_FALSE(arena.hasArena(2));
}

} // namespace
