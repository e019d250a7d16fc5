/*
 * Checks the widget framework from build to pixels: keeping and dropping state, inherited values,
 * global keys, layout and repaint limits, hit testing, frame timing, futures and the memory blocks
 * of widgets. A typical test mounts a tree in an OffscreenHost with setRoot, changes it through
 * another setRoot or a notifier, and then reads counters, sizes or pixels. Many checks follow
 * setRoot directly, while a change made through a notifier or setState needs a pump first. Probe
 * and its state count their life into a Log that the test keeps, so the counts can still be read
 * after the tree is gone.
 */
#include "KitPrinters.h"
#include "kit/host/OffscreenHost.h"
#include "kit/widgets/Builders.h"

#include <gtest/gtest.h>

#include <thread>

using namespace kit;

namespace {

// A stateful probe that records its lifecycle in a shared log.
struct Log {
    // Every probe given the same Log adds to the same numbers, so with several probes these are
    // totals and not counts for one state.
    int created = 0, disposed = 0, updated = 0, builds = 0, dependencies = 0;
};

class Probe : public StatefulWidget {
public:
    // make is called with designated initializers, which must follow the order of declaration:
    // moving a field here breaks calls that name it out of order.
    struct Props {
        KeyRef key{};
        std::shared_ptr<Log> log{};
        int label = 0;
        WidgetRef child{};
    };
    // The base is initialized before the members, so p.key is copied while p is still whole; the
    // move into props comes after.
    explicit Probe(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    std::unique_ptr<State> createState() const override;
};

class ProbeState : public StateOf<Probe> {
public:
    // Nothing in the widget sets this. A test writes 42 or 7 here and reads it back later: a state
    // made anew would show 0.
    int count = 0;
    // The log is reached through the widget, so widget() has to answer already in initState, and
    // still in dispose.
    void initState() override { ++widget().props.log->created; }
    void didChangeDependencies() override { ++widget().props.log->dependencies; }
    void didUpdateWidget(const StatefulWidget&) override { ++widget().props.log->updated; }
    void dispose() override { ++widget().props.log->disposed; }
    WidgetRef build(BuildContext&) override {
        ++widget().props.log->builds;
        // A given child is returned as the same object on each build, so a rebuild of the probe
        // hands the framework an unchanged child widget. Without one the probe still needs
        // something to show and takes an empty box.
        return widget().props.child ? widget().props.child : SizedBox::shrink();
    }
};

std::unique_ptr<State> Probe::createState() const {
    return std::make_unique<ProbeState>();
}

// An inherited value; dependents rebuild when it changes.
class Shade : public InheritedWidget {
public:
    struct Props {
        KeyRef key{};
        int value = 0;
        WidgetRef child{};
    };
    explicit Shade(Props p)
        : InheritedWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    const WidgetRef& childWidget() const override { return props.child; }
    // Called on the new widget with the one it replaces. The cast relies on both being a Shade.
    // Going from 10 to 10 gives false and leaves dependents alone; 10 to 20 gives true.
    bool updateShouldNotify(const InheritedWidget& old) const override {
        return static_cast<const Shade&>(old).props.value != props.value;
    }
};

WidgetRef probe(const std::shared_ptr<Log>& log, KeyRef key = {}, int label = 0) {
    return make<Probe>({.key = std::move(key), .log = log, .label = label});
}

// One tree change and its expected cost. Both functions receive the same log, so the numbers cover
// the two frames together: a probe that is replaced counts 2 created and 1 disposed, one that is
// kept counts 1 created and 1 updated.
struct ReconcileCase {
    const char* name;
    std::function<WidgetRef(const std::shared_ptr<Log>&)> before, after;
    int created, disposed, updated; // totals after both frames
};

// GoogleTest finds this by argument-dependent lookup and prints the case by its name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const ReconcileCase& c, std::ostream* os) {
    *os << c.name;
}

class Reconcile : public testing::TestWithParam<ReconcileCase> {};

// Runs once for each case below. The second setRoot reconciles against the tree left by the first,
// so the counts tell whether the framework matched the old element or made a new one.
TEST_P(Reconcile, keepsOrReplacesState) {
    const auto& c = GetParam();
    auto log = std::make_shared<Log>();
    OffscreenHost host({100, 100});
    host.setRoot(c.before(log));
    host.setRoot(c.after(log));
    EXPECT_EQ(log->created, c.created);
    EXPECT_EQ(log->disposed, c.disposed);
    EXPECT_EQ(log->updated, c.updated);
}

WidgetRef column(WidgetList children) {
    return make<Column>({.children = std::move(children)});
}

// Unkeyed children are matched by position. With two probes cut down to one, the first state is
// kept and updated although the first widget was the one taken away, and the second state is
// disposed: 2 created, 1 disposed, 1 updated. Swapped keyed children are matched by key, so both
// states are updated and none is made.
INSTANTIATE_TEST_SUITE_P(
    Framework, Reconcile,
    testing::Values(ReconcileCase{"same type keeps the state", [](auto l) { return probe(l, {}, 1); },
                                  [](auto l) { return probe(l, {}, 2); }, 1, 0, 1},
                    ReconcileCase{"same key keeps the state", [](auto l) { return probe(l, valueKey(1)); },
                                  [](auto l) { return probe(l, valueKey(1)); }, 1, 0, 1},
                    ReconcileCase{"a new key makes a new state", [](auto l) { return probe(l, valueKey(1)); },
                                  [](auto l) { return probe(l, valueKey(2)); }, 2, 1, 0},
                    ReconcileCase{"another type around it loses the state", [](auto l) { return probe(l); },
                                  [](auto l) { return make<Center>({.child = probe(l)}); }, 2, 1, 0},
                    ReconcileCase{"keyed children swap without new states",
                                  [](auto l) { return column({probe(l, valueKey(1)), probe(l, valueKey(2))}); },
                                  [](auto l) { return column({probe(l, valueKey(2)), probe(l, valueKey(1))}); }, 2, 0,
                                  2},
                    ReconcileCase{"removing the first unkeyed child keeps the second's slot",
                                  [](auto l) { return column({probe(l), probe(l)}); },
                                  [](auto l) { return column({probe(l)}); }, 2, 1, 1},
                    ReconcileCase{"inserting a keyed child in the middle",
                                  [](auto l) { return column({probe(l, valueKey(1)), probe(l, valueKey(3))}); },
                                  [](auto l) {
                                      // Keys 1 and 3 find their old states and update them, and
                                      // key 2 is new: 2 + 1 created, 2 updated.
                                      return column(
                                          {probe(l, valueKey(1)), probe(l, valueKey(2)), probe(l, valueKey(3))});
                                  },
                                  3, 0, 2}));

// The counts above cannot tell whether the two states changed places. Here one state is marked and
// then looked up by its key after the swap. TEST does not use the fixture class of the same name.
TEST(Reconcile, keyedStateFollowsItsKey) {
    auto log = std::make_shared<Log>();
    OffscreenHost host({100, 100});
    const KeyRef a = valueKey(QStringLiteral("a")), b = valueKey(QStringLiteral("b"));
    host.setRoot(column({probe(log, a), probe(log, b)}));
    auto* stateA = host.findState<ProbeState>(a);
    stateA->count = 42;
    host.setRoot(column({probe(log, b), probe(log, a)}));
    EXPECT_EQ(host.findState<ProbeState>(a), stateA);
    EXPECT_EQ(host.findState<ProbeState>(a)->count, 42);
}

TEST(Framework, setStateRebuildsOnlyItsSubtree) {
    // The sibling log is shared by two probes, one inside the target and one beside it, so a stray
    // build of either shows up in the same count.
    auto outer = std::make_shared<Log>(), inner = std::make_shared<Log>(), sibling = std::make_shared<Log>();
    const KeyRef target = valueKey(1);
    OffscreenHost host({100, 100});
    host.setRoot(make<Probe>(
        {.log = outer,
         .child = column({make<Probe>({.key = target, .log = inner, .child = probe(sibling)}), probe(sibling)})}));
    // These are copies. The shared logs go on counting, so the numbers after the first frame have
    // to be put aside here.
    const Log before{*outer}, beforeSibling{*sibling};
    const int rebuilds = host.binding().buildOwner().rebuildCount();
    // setState marks the element and asks for a frame; the build itself waits for the pump.
    host.findState<ProbeState>(target)->setState();
    EXPECT_TRUE(host.hasScheduledFrame());
    host.pump();
    EXPECT_EQ(outer->builds, before.builds);
    // One build from mounting and one from setState.
    EXPECT_EQ(inner->builds, 2);
    // The child widget is the same object, so it is not rebuilt either.
    EXPECT_EQ(sibling->builds, beforeSibling.builds);
    // rebuildCount keeps running from the start, so the difference is taken: the target's element
    // is the single one rebuilt in this frame.
    EXPECT_EQ(host.binding().buildOwner().rebuildCount() - rebuilds, 1);
}

TEST(Framework, inheritedChangeRebuildsDependentsOnly) {
    int dependentBuilds = 0, otherBuilds = 0;
    // The same body object goes under all three Shades. Since an unchanged widget object is not
    // rebuilt from above, an extra build can come only from the inherited value.
    const WidgetRef body = column({make<Builder>({.builder =
                                                      [&dependentBuilds](BuildContext& c) {
                                                          ++dependentBuilds;
                                                          // Asking for the value is also what registers this
                                                          // builder as a dependent. The other builder never
                                                          // asks, so it stays at one build.
                                                          const Shade* s =
                                                              c.dependOnInheritedWidgetOfExactType<Shade>();
                                                          return SizedBox::square(s ? s->props.value : 0);
                                                      }}),
                                   make<Builder>({.builder = [&otherBuilds](BuildContext&) {
                                       ++otherBuilds;
                                       return SizedBox::shrink();
                                   }})});
    OffscreenHost host({100, 100});
    host.setRoot(make<Shade>({.value = 10, .child = body}));
    host.setRoot(make<Shade>({.value = 10, .child = body}));
    EXPECT_EQ(dependentBuilds, 1) << "an equal value notifies nobody";
    // Going from 10 to 20 makes updateShouldNotify true, which brings the dependent to its second
    // build.
    host.setRoot(make<Shade>({.value = 20, .child = body}));
    EXPECT_EQ(dependentBuilds, 2);
    EXPECT_EQ(otherBuilds, 1);
}

TEST(Framework, inheritedChangeCallsDidChangeDependencies) {
    auto log = std::make_shared<Log>();
    // Probe never reads an inherited value in its build, so it cannot show this; the state below
    // does, and counts the notices it gets.
    class Dependent : public StatefulWidget {
    public:
        explicit Dependent(std::shared_ptr<Log> l)
            : log(std::move(l)) {}
        std::shared_ptr<Log> log;
        std::unique_ptr<State> createState() const override {
            class S : public StateOf<Dependent> {
            public:
                void didChangeDependencies() override { ++widget().log->dependencies; }
                WidgetRef build(BuildContext& c) override {
                    // The result is unused, but the call registers the dependency. Without it the
                    // change of value would not reach this state.
                    c.dependOnInheritedWidgetOfExactType<Shade>();
                    return SizedBox::shrink();
                }
            };
            return std::make_unique<S>();
        }
    };
    const WidgetRef child = std::make_shared<const Dependent>(log);
    OffscreenHost host({100, 100});
    host.setRoot(make<Shade>({.value = 1, .child = child}));
    host.setRoot(make<Shade>({.value = 2, .child = child}));
    // One call comes when the state is first mounted and one when the value goes from 1 to 2. The
    // child is the same object both times, so the second is not due to a new widget.
    EXPECT_EQ(log->dependencies, 2);
}

TEST(Framework, globalKeyReachesStateContextAndSize) {
    auto log = std::make_shared<Log>();
    auto key = GlobalKey<ProbeState>::create();
    OffscreenHost host({200, 100});
    host.setRoot(make<Center>(
        {.child = make<SizedBox>({.width = 40, .height = 30, .child = make<Probe>({.key = key, .log = log})})}));
    ASSERT_NE(key->currentState(), nullptr);
    // The probe shows an empty box, yet its size is 40 by 30: the SizedBox around it gives tight
    // constraints, which the empty box has to fill.
    EXPECT_EQ(key->currentContext()->size(), (Size{40, 30}));
    // Compares addresses: the state and the key lead to the same context object, not to two equal
    // ones.
    EXPECT_EQ(&key->currentState()->context(), key->currentContext());
    EXPECT_NE(key->currentContext()->findAncestorWidgetOfExactType<Center>(), nullptr);
    EXPECT_EQ(key->currentContext()->findAncestorWidgetOfExactType<Row>(), nullptr);
    // Once the probe leaves the tree the key answers null, so a pointer taken from it must not be
    // kept across a change of tree.
    host.setRoot(SizedBox::shrink());
    EXPECT_EQ(key->currentState(), nullptr);
    EXPECT_EQ(log->disposed, 1);
}

TEST(Framework, ancestorStateLookup) {
    auto log = std::make_shared<Log>();
    ProbeState* found = nullptr;
    OffscreenHost host({100, 100});
    host.setRoot(make<Probe>({.log = log, .child = make<Builder>({.builder = [&found](BuildContext& c) {
                                              // The lookup runs during the build, when the builder
                                              // already has its place under the probe. The pointer
                                              // stays good as long as that probe stays mounted,
                                              // here to the end of the test.
                                              found = c.findAncestorStateOfType<ProbeState>();
                                              return SizedBox::shrink();
                                          }})}));
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->mounted());
}

TEST(Framework, statefulBuilderAndValueListenable) {
    auto counter = std::make_shared<ValueNotifier<int>>(1);
    const KeyRef box = valueKey(1);
    OffscreenHost host({200, 100});
    host.setRoot(
        make<Align>({.alignment = Alignment::topLeft(),
                     .child = make<ValueListenableBuilder<int>>(
                         {.valueListenable = counter, .builder = [box](BuildContext&, const int& v, const WidgetRef&) {
                              return make<SizedBox>({.key = box, .width = 10.0 * v, .height = 10});
                          }})}));
    EXPECT_EQ(host.sizeOf(box).width, 10);
    // The notifier does not rebuild on the spot. It schedules a frame, and the new width can be
    // read after the pump.
    counter->setValue(3);
    EXPECT_TRUE(host.hasScheduledFrame());
    host.pump();
    EXPECT_EQ(host.sizeOf(box).width, 30);
    host.setRoot(SizedBox::shrink());
    // The test still owns the notifier, which outlives the builder. A listener left behind would
    // be called for a widget that is gone.
    EXPECT_FALSE(counter->hasListeners());
}

TEST(Framework, layoutBuilderSeesConstraints) {
    const KeyRef box = valueKey(1);
    OffscreenHost host({300, 100});
    auto tree = [&box] {
        // The builder gets its constraints from layout. Align passes on the view's width as the
        // maximum: 300 is over 250 and gives 200, while 200 is not and gives 50.
        return make<LayoutBuilder>({.builder = [box](BuildContext&, const BoxConstraints& c) {
            return make<SizedBox>({.key = box, .width = c.maxWidth > 250 ? 200.0 : 50.0, .height = 10});
        }});
    };
    host.setRoot(make<Align>({.alignment = Alignment::topLeft(), .child = tree()}));
    EXPECT_EQ(host.sizeOf(box).width, 200);
    // The widget tree is not replaced here. The changed constraints alone have to make the builder
    // run again.
    host.setSize({200, 100});
    EXPECT_EQ(host.sizeOf(box).width, 50);
}

TEST(Framework, mediaQueryFromTheView) {
    MediaQueryData seen;
    OffscreenHost host({320, 480}, 2);
    host.setRoot(make<Builder>({.builder = [&seen](BuildContext& c) {
        seen = MediaQuery::of(c);
        return SizedBox::shrink();
    }}));
    // The size is in logical units, so a pixel ratio of 2 leaves it at 320 by 480. With the height
    // above the width, the orientation is portrait.
    EXPECT_EQ(seen.size, (Size{320, 480}));
    EXPECT_EQ(seen.devicePixelRatio, 2);
    EXPECT_EQ(seen.orientation(), Orientation::portrait);
    MediaQueryData d = seen;
    d.padding = EdgeInsets::only(0, 24);
    host.setMediaQueryData(d);
    const KeyRef child = valueKey(2);
    host.setRoot(make<SafeArea>({.child = SizedBox::expand({}, child)}));
    // The rectangle is given by its edges: left 0, top 24, right 320, bottom 480. The padding
    // moves the top edge down and leaves the child 456 high.
    EXPECT_EQ(host.globalRect(child), (Rect{0, 24, 320, 480}));
}

TEST(IncrementalWork, relayoutStopsAtTightBoundaries) {
    auto width = std::make_shared<ValueNotifier<double>>(10);
    const KeyRef box = valueKey(1);
    OffscreenHost host({300, 100});
    // Twenty boxes in a neighbouring row make a leak easy to see: if the layout spread past the
    // tight parent, the count would go far above the limit.
    WidgetList many;
    for (int i = 0; i < 20; ++i)
        many.push_back(make<SizedBox>({.width = 5, .height = 5}));
    host.setRoot(
        make<Row>({.children = {make<SizedBox>({.width = 100,
                                                .height = 50,
                                                .child = make<ValueListenableBuilder<double>>(
                                                    {.valueListenable = width,
                                                     .builder =
                                                         [box](BuildContext&, const double& w, const WidgetRef&) {
                                                             return make<Align>(
                                                                 {.child = make<SizedBox>({.key = box, .width = w})});
                                                         }})}),
                                make<Row>({.children = many})}}));
    // A reference to the live counters, so the values read after the pump are those of the new
    // frame.
    auto& stats = host.binding().pipelineOwner().stats();
    // Drops the work of the first frame, which laid out the whole tree.
    stats = {};
    width->setValue(40);
    host.pump();
    EXPECT_EQ(host.sizeOf(box).width, 40);
    // The tightly sized parent is a relayout boundary: only it, the Align and the box are laid out again.
    EXPECT_LE(stats.layouts, 3);
}

TEST(IncrementalWork, repaintBoundaryRepaintsOnlyItself) {
    // A colour stays inside its box: the boundary repaints that box in place. A shadow reaches past the box: the
    // boundary's whole layer is painted again. Either way the view redraws just the part that changed.
    struct Case {
        const char* name;
        std::function<WidgetRef(uint32_t)> box;
        int layerRepaints;
        // For the colour, both the boundary and the view repaint a damaged part, which makes two.
        // For the shadow, the boundary counts as a layer repaint and the view's part is the one
        // left here.
        int damagedRepaints;
    };
    const Case cases[] = {
        {"colour", [](uint32_t c) { return make<ColoredBox>({.color = Color(c), .child = SizedBox::square(50)}); }, 0,
         2},
        {"shadowed decoration",
         [](uint32_t c) {
             return make<DecoratedBox>(
                 {.decoration = BoxDecoration{.color = Color(c), .boxShadow = {BoxShadow{.blurRadius = 2}}},
                  .child = SizedBox::square(50)});
         },
         1, 1},
    };
    for (const Case& k : cases) {
        // Made anew for each case, so each starts red and then turns green. The box function gets
        // the value as a raw number and wraps it in a Color.
        auto color = std::make_shared<ValueNotifier<uint32_t>>(0xFFFF0000);
        OffscreenHost host({200, 100});
        host.setRoot(make<Row>(
            {.children = {make<ColoredBox>({.color = Colors::blue, .child = SizedBox::square(50)}),
                          make<RepaintBoundary>({.child = make<ValueListenableBuilder<uint32_t>>(
                                                     {.valueListenable = color,
                                                      .builder = [&k](BuildContext&, const uint32_t& c,
                                                                      const WidgetRef&) { return k.box(c); }})})}}));
        // The two boxes are 50 wide and side by side, so x = 75 lies in the box under the boundary
        // and x = 25 in the blue one.
        EXPECT_EQ(host.pixel(75, 25), QColor(255, 0, 0)) << k.name;
        auto& stats = host.binding().pipelineOwner().stats();
        stats = {};
        color->setValue(0xFF00FF00);
        host.pump();
        // The new box has the same size as the old one, so a change of colour must not cost any
        // layout.
        EXPECT_EQ(stats.layouts, 0) << k.name;
        EXPECT_EQ(stats.layerRepaints, k.layerRepaints) << k.name;
        EXPECT_EQ(stats.damagedRepaints, k.damagedRepaints) << k.name;
        EXPECT_EQ(host.pixel(75, 25), QColor(0, 255, 0)) << k.name;
        // The neighbour outside the boundary keeps its colour, though the view was redrawn in
        // part.
        EXPECT_EQ(host.pixel(25, 25), Colors::blue.toQColor()) << k.name;
    }
}

TEST(HitTesting, tapReachesListenersThroughTransforms) {
    std::vector<Offset> downs;
    OffscreenHost host({200, 200});
    host.setRoot(make<Align>(
        {.alignment = Alignment::topLeft(),
         .child = Transform::translate(
             {50, 50},
             Transform::scale(
                 2,
                 make<Listener>({.behavior = HitTestBehavior::opaque,
                                 .onPointerDown = [&downs](const PointerEvent& e) { downs.push_back(e.localPosition); },
                                 .child = SizedBox::square(20)}),
                 Alignment::topLeft()))}));
    // The square of 20 is doubled from its top left corner and moved by 50, so it covers 50 to 90
    // both ways. Undoing this for (60, 70) gives (60 - 50) / 2 = 5 and (70 - 50) / 2 = 10.
    host.tap({60, 70});
    ASSERT_EQ(downs.size(), 1u);
    // The position comes out of floating-point transforms, so it is compared with a small
    // tolerance.
    EXPECT_NEAR(downs[0].dx, 5, 1e-9);
    EXPECT_NEAR(downs[0].dy, 10, 1e-9);
    // This point maps to 22.5, beyond the 20 of the square, so the listener must not hear it.
    host.tap({95, 95});
    EXPECT_EQ(downs.size(), 1u) << "outside the scaled box";
}

TEST(HitTesting, ignoreAndAbsorb) {
    struct Case {
        const char* name;
        std::function<WidgetRef(WidgetRef)> wrap;
        // How often each listener hears one tap. The outer one sets no behavior of its own and
        // hears the tap if something below it is hit. IgnorePointer is passed over, so neither
        // hears it; AbsorbPointer is hit itself, so the outer one does.
        int inner, outer;
    };
    const Case cases[] = {
        {"plain", [](WidgetRef c) { return c; }, 1, 1},
        {"ignore pointer", [](WidgetRef c) { return make<IgnorePointer>({.child = c}); }, 0, 0},
        {"absorb pointer", [](WidgetRef c) { return make<AbsorbPointer>({.child = c}); }, 0, 1},
    };
    for (const Case& c : cases) {
        int inner = 0, outer = 0;
        OffscreenHost host({100, 100});
        auto leaf = make<Listener>({.behavior = HitTestBehavior::opaque,
                                    .onPointerDown = [&inner](const PointerEvent&) { ++inner; },
                                    .child = SizedBox::expand()});
        host.setRoot(
            make<Listener>({.onPointerDown = [&outer](const PointerEvent&) { ++outer; }, .child = c.wrap(leaf)}));
        host.tap({50, 50});
        EXPECT_EQ(inner, c.inner) << c.name;
        EXPECT_EQ(outer, c.outer) << c.name;
    }
}

} // namespace

namespace {

TEST(Scheduler, framesFollowTheHostClockAndItsTimers) {
    OffscreenHost host({100, 100});
    host.setRoot(SizedBox::shrink());
    int fired = 0;
    // Set after the host is made, on the current clock, which the host's pumps move forward. No
    // real time passes: 500 ms is too early, and the next 100 ms reach the 600.
    base::currentClock().singleShot(std::chrono::milliseconds(600), [&fired] { ++fired; });
    std::vector<Duration> stamps;
    // Added after the first tree is up and before the pump, so it belongs to the frame at 500 ms.
    host.binding().scheduler().addPostFrameCallback([&stamps](Duration t) { stamps.push_back(t); });
    // Read before the pump, so the stamp can be checked as a distance from here, whatever time the
    // clock starts at.
    const Duration start = Duration(host.clock().nowUs());
    host.pump(std::chrono::milliseconds(500));
    EXPECT_EQ(fired, 0);
    host.pump(std::chrono::milliseconds(100));
    EXPECT_EQ(fired, 1);
    ASSERT_EQ(stamps.size(), 1u) << "post-frame callbacks run once";
    EXPECT_EQ(stamps[0] - start, std::chrono::milliseconds(500));
}

} // namespace

#include "kit/widgets/FutureBuilder.h"

namespace {

TEST(FutureBuilderTest, waitsThenShowsValueOrError) {
    struct Case {
        // What the builder should see once the future has settled. A failure is also done, but it
        // has no data and carries an error instead.
        const char* name;
        bool fails;
        ConnectionState state;
        std::optional<int> data;
        bool error;
    };
    const Case cases[] = {{"value", false, ConnectionState::done, 7, false},
                          {"error", true, ConnectionState::done, std::nullopt, true}};
    for (const Case& c : cases) {
        base::Completer<int> result;
        AsyncSnapshot<int> seen;
        OffscreenHost host({100, 100});
        host.setRoot(
            make<FutureBuilder<int>>({.future = result, .builder = [&seen](BuildContext&, const AsyncSnapshot<int>& s) {
                                          seen = s;
                                          return SizedBox::shrink();
                                      }}));
        // The future is still open in the first frame, so the builder runs with a waiting snapshot
        // and does not hold the frame up.
        EXPECT_EQ(seen.connectionState, ConnectionState::waiting) << c.name;
        if (c.fails)
            result.fail(std::make_exception_ptr(std::runtime_error("offline")));
        else
            result.complete(7);
        // The result is handed over before this pump, and the rebuild in its frame brings the new
        // snapshot.
        host.pump();
        EXPECT_EQ(seen.connectionState, c.state) << c.name;
        EXPECT_EQ(seen.data, c.data) << c.name;
        EXPECT_EQ(seen.hasError(), c.error) << c.name;
    }
}

TEST(FutureBuilderTest, resultAfterRemovalIsDropped) {
    base::Completer<int> result;
    int builds = 0;
    OffscreenHost host({100, 100});
    host.setRoot(
        make<FutureBuilder<int>>({.future = result, .builder = [&builds](BuildContext&, const AsyncSnapshot<int>&) {
                                      ++builds;
                                      return SizedBox::shrink();
                                  }}));
    // Takes the builder away while the future is still open. The later result must not call back
    // into it, so the one build from mounting stays the total.
    host.setRoot(SizedBox::shrink());
    result.complete(1);
    host.pump();
    EXPECT_EQ(builds, 1);
}

} // namespace

namespace {

// Where a globally keyed probe sits in each frame: under one of two parents, or gone.
struct MoveCase {
    // The two functions receive the keyed probe and place it somewhere in a tree. The size tells
    // the places apart, since the same 20 by 10 box comes out differently under different
    // constraints.
    const char* name;
    std::function<WidgetRef(WidgetRef)> before, after;
    Size size; // of the keyed subtree's box in its new place
};

void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.name;
}

class GlobalKeyMove : public testing::TestWithParam<MoveCase> {};

TEST_P(GlobalKeyMove, keepsTheStateInItsNewPlace) {
    const auto& c = GetParam();
    auto log = std::make_shared<Log>();
    auto key = GlobalKey<ProbeState>::create();
    const KeyRef box = valueKey(QStringLiteral("box"));
    // Each call makes new widget objects with the same key, so the state can be carried over by
    // the key alone and not by a widget that stayed the same.
    auto keyed = [&] {
        return make<Probe>({.key = key, .log = log, .child = make<SizedBox>({.key = box, .width = 20, .height = 10})});
    };
    OffscreenHost host({200, 100});
    host.setRoot(c.before(keyed()));
    ASSERT_NE(key->currentState(), nullptr);
    key->currentState()->count = 7;
    // The old place loses the probe and the new one gains it in the same frame. The state must not
    // be disposed when the old parent drops it, as it may still be claimed: one created and none
    // disposed shows this.
    host.setRoot(c.after(keyed()));
    host.pump();
    ASSERT_NE(key->currentState(), nullptr) << "the key reaches the state in its new place";
    EXPECT_EQ(key->currentState()->count, 7);
    EXPECT_EQ(log->created, 1);
    EXPECT_EQ(log->disposed, 0);
    EXPECT_EQ(host.sizeOf(box), c.size);
    EXPECT_TRUE(host.errors().empty());
    host.setRoot(SizedBox::shrink());
    EXPECT_EQ(key->currentState(), nullptr);
    // The move did not cost the state its normal end: taken away for good, it is disposed once.
    EXPECT_EQ(log->disposed, 1);
}

// Two slots side by side, 50 and 60 wide, so a child's width tells which slot it is in. An empty
// reference leaves its slot without a child.
WidgetRef pair(WidgetRef first, WidgetRef second) {
    return make<Row>({.children = {make<SizedBox>({.width = 50, .child = std::move(first)}),
                                   make<SizedBox>({.width = 60, .child = std::move(second)})}});
}

// Padding of 4 in the 200 by 100 view leaves 192 by 92, and the box must fill that. In a slot the
// width is forced to 50 or 60 and the height stays 10. Moving to the later slot, the old parent
// lets go first; moving to the earlier one, the new place asks while the old parent still holds
// the element, so it has to be taken from there.
INSTANTIATE_TEST_SUITE_P(
    Framework, GlobalKeyMove,
    testing::Values(MoveCase{"into a parent of another type",
                             [](WidgetRef k) { return make<Center>({.child = k}); },
                             [](WidgetRef k) { return make<Padding>({.padding = EdgeInsets::all(4), .child = k}); },
                             {192, 92}},
                    MoveCase{"to a later sibling",
                             [](WidgetRef k) { return pair(k, {}); },
                             [](WidgetRef k) { return pair({}, k); },
                             {60, 10}},
                    MoveCase{"to an earlier sibling, whose old parent builds later",
                             [](WidgetRef k) { return pair({}, k); },
                             [](WidgetRef k) { return pair(k, {}); },
                             {50, 10}},
                    MoveCase{"deeper in the tree",
                             [](WidgetRef k) { return make<Column>({.children = {k}}); },
                             [](WidgetRef k) {
                                 // Center and Align both let the child be smaller, so the box has
                                 // its own 20 by 10 again.
                                 return make<Column>(
                                     {.children = {make<Center>({.child = make<Align>({.child = k})})}});
                             },
                             {20, 10}}));

TEST(Framework, globalKeyMoveRebuildsInheritedDependents) {
    struct Reader : StatelessWidget {
        Reader(KeyRef k, int* seen)
            : StatelessWidget(std::move(k))
            , seen(seen) {}
        // Points into the test, because build is const and the widget cannot keep the value
        // itself. It must outlive the widget.
        int* seen;
        // The result of the lookup is used without a check for null, so a Reader has to stand
        // below a Shade.
        WidgetRef build(BuildContext& c) const override {
            *seen = c.dependOnInheritedWidgetOfExactType<Shade>()->props.value;
            return SizedBox::shrink();
        }
    };
    int seen = 0;
    auto key = GlobalKey<>::create();
    const WidgetRef reader = std::make_shared<const Reader>(key, &seen);
    OffscreenHost host({100, 100});
    host.setRoot(make<Shade>({.value = 1, .child = make<Center>({.child = reader})}));
    // Kept to be compared by address with the element after the move.
    const Element* before = key->currentElement();
    // The outer Shade still has the value 1 and notifies nobody, and the reader is the same object
    // as before. The rebuild must therefore come from the move itself, which puts the Shade with 2
    // nearest above it.
    host.setRoot(make<Shade>({.value = 1, .child = make<Shade>({.value = 2, .child = reader})}));
    host.pump();
    EXPECT_EQ(key->currentElement(), before);
    EXPECT_EQ(seen, 2) << "the moved element reads the inherited value of its new place";
}

// A place that builds a keyed widget while the key's element is still shown elsewhere takes it, and the old place,
// which still wants it, shows nothing: a key used in two places at once is reported.
TEST(Framework, globalKeyWantedInTwoPlacesAtOnceIsReported) {
    auto key = GlobalKey<>::create();
    const WidgetRef keyed = make<SizedBox>({.key = key, .width = 20, .height = 10});
    // Filled by the builder in the first frame and empty until then. Calling it runs the given
    // change and marks that builder alone for rebuilding, so the first place does not get a build
    // of its own that would let the key go.
    StateSetter second;
    bool shows = false;
    OffscreenHost host({200, 100});
    host.setRoot(pair(keyed, make<StatefulBuilder>({.builder = [&](BuildContext&, const StateSetter& set) {
                          second = set;
                          return shows ? keyed : SizedBox::shrink();
                      }})));
    ASSERT_TRUE(host.errors().empty());
    second([&shows] { shows = true; });
    host.pump();
    // The count is one, so the clash is reported once and not by both places.
    ASSERT_EQ(host.errors().size(), 1u);
    EXPECT_TRUE(host.errors().front().contains(QStringLiteral("a global key was used by two widgets at once")))
        << host.errors().front().toStdString();
    // The message also names the type of the widget, which helps to find the key that was used
    // twice.
    EXPECT_TRUE(host.errors().front().contains(QStringLiteral("SizedBox"))) << host.errors().front().toStdString();
    // Once the first place lets it go, the key is in one place again.
    second([&shows] { shows = false; });
    // The errors are kept from frame to frame, so a count that stays at 1 means that this frame
    // added none.
    host.pump();
    EXPECT_EQ(host.errors().size(), 1u);
}

} // namespace

namespace {

// Widgets dropped on another thread than the one that made them: their blocks join that thread's store and come
// back as widgets of the same size there, which must find room for all of themselves.
TEST(WidgetBlocks, WidgetsMadeOnOneThreadAndDroppedOnAnotherLeaveSoundBlocks) {
    // Each number goes into both the colour and the width, so every widget can be told from the
    // others. Up to 299 it needs more than one byte: 299 is 0x12B and reaches the second lowest
    // byte of the colour.
    const auto decorated = [](int i) {
        return make<DecoratedBox>(
            {.decoration = BoxDecoration{.color = Color(0xFF000000u | uint32_t(i)), .boxShadow = {BoxShadow{}}},
             .child = make<SizedBox>({.width = double(i)})});
    };
    std::vector<WidgetRef> made;
    std::thread maker([&] {
        for (int i = 0; i < 300; ++i)
            made.push_back(decorated(i));
    });
    // The vector is filled by the other thread and has no lock. Joining first makes its contents
    // visible here and keeps the two threads from using it at once.
    maker.join();
    // The last references go here, so the widgets are destroyed on this thread though the other
    // one made them. The next loop makes widgets of the same types, which can use those blocks
    // again.
    made.clear();
    std::vector<WidgetRef> again;
    for (int i = 0; i < 300; ++i)
        again.push_back(decorated(i));
    // And the other way: made here, dropped on a thread that then ends (its store goes with it).
    std::thread dropper([moved = std::move(again)]() mutable { moved.clear(); });
    // The widgets were moved into the thread's function and dropped there. After the join that
    // thread is gone, before the last batch is made.
    dropper.join();
    for (int i = 0; i < 300; ++i) {
        // Each widget is read back after being built. A block too small for its widget could let
        // neighbours overwrite each other, which would spoil a colour or a width.
        const WidgetRef w = decorated(i);
        // The casts are unchecked. They hold because decorated always puts a SizedBox into a
        // DecoratedBox.
        const auto& box = static_cast<const DecoratedBox&>(*w);
        ASSERT_EQ(std::get<BoxDecoration>(box.props.decoration).color, Color(0xFF000000u | uint32_t(i)));
        ASSERT_EQ(static_cast<const SizedBox&>(*box.props.child).props.width, double(i));
    }
}

} // namespace

namespace {

// Counts its paints; paints again whenever its notifier fires.
class CountingPainter : public CustomPainter {
public:
    // The notifier goes to the base class, which is what ties a repaint to it. The counter belongs
    // to the test and must outlive the painter.
    CountingPainter(std::shared_ptr<ChangeNotifier> repaint, int* paints)
        : CustomPainter(std::move(repaint))
        , paints_(paints) {}
    // The method is const, so the count is raised through the pointer and not in the painter.
    void paint(Canvas&, Size) const override { ++*paints_; }
    // A new painter in the place of an old one is no reason to paint again, so the notifier is
    // left as the reason the painter itself gives.
    bool shouldRepaint(const CustomPainter&) const override { return false; }

private:
    int* paints_;
};

// Subtrees removed in one piece, one topped by a render object and one by a state: every render object in them
// leaves the pipeline and stops listening, even deep below the top; every state goes; the column that stays holds
// only the box left in it, and the view hit-tests and paints without them.
TEST(SubtreeRemoval, everyRenderObjectAndStateInItGoes) {
    auto notifier = std::make_shared<ChangeNotifier>();
    int paints = 0;
    auto log = std::make_shared<Log>();
    // Each call builds a fresh subtree with one painter and two probes, placed several levels
    // below the top.
    const auto deep = [&] {
        return make<Padding>(
            {.padding = EdgeInsets::all(1),
             .child = make<Row>(
                 {.children = {make<Expanded>({.child = make<CustomPaint>(
                                                   {.painter = std::make_shared<CountingPainter>(notifier, &paints),
                                                    .child = probe(log)})}),
                               make<Expanded>({.child = probe(log)})}})});
    };
    const KeyRef kept = valueKey(1);
    OffscreenHost host({100, 100});
    // The first copy has a render object on top, the second a probe's state. The kept box takes 10
    // of the height, and the two copies share the other 90.
    host.setRoot(column({make<SizedBox>({.key = kept, .height = 10}), make<Expanded>({.child = deep()}),
                         make<Expanded>({.child = make<Probe>({.log = log, .child = deep()})})}));
    // One paint for each of the two painters. This also proves that they were on screen, so the
    // unchanged count at the end means something.
    ASSERT_EQ(paints, 2);
    ASSERT_TRUE(notifier->hasListeners());

    host.setRoot(column({make<SizedBox>({.key = kept, .height = 10})}));
    EXPECT_FALSE(notifier->hasListeners());
    // Two probes in each copy and the one on top of the second make 5, and all of them have to be
    // disposed.
    EXPECT_EQ(log->created, 5);
    EXPECT_EQ(log->disposed, 5);
    // The parent of the kept box is the column's render object. The cast gives null if it is
    // another kind, which the check below catches before its children are counted.
    const auto* flex = dynamic_cast<RenderBoxWithChildren*>(host.findRenderBox(kept)->parent());
    ASSERT_NE(flex, nullptr);
    EXPECT_EQ(flex->children().size(), 1u);
    // Fires with nobody listening. A removed render object that still heard this would mark itself
    // for painting, and the pipeline would have dirty paint.
    notifier->notifyListeners();
    EXPECT_FALSE(host.binding().pipelineOwner().hasDirtyPaint());
    // Both points lie below the 10 high box, where the removed subtrees were. With nothing left
    // there, the two paths must be equally long.
    EXPECT_EQ(host.binding().hitTest({50, 60}).path().size(), host.binding().hitTest({50, 95}).path().size());
    host.pump();
    EXPECT_EQ(paints, 2);
    EXPECT_TRUE(host.binding().pipelineOwner().errors().empty());
}

} // namespace
