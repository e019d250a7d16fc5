/*
 * Drives an overlay in a 100 by 100 offscreen window and checks how stacked entries paint, hide
 * one another, rebuild and stay below drag feedback. Each test makes a scene, sets an Overlay
 * carrying the scene's key as the root and pumps a frame, after which the key gives access to the
 * overlay's state. Changes go through that state or through an entry itself, and another pump has
 * to follow before pixels, elements or build counts are read. The coloured entries fill the
 * window, so a single pixel tells which one is on top.
 */
#include "kit/navigation/Overlay.h"
#include "kit/host/OffscreenHost.h"
#include "kit/material/Progress.h"
#include "kit/widgets/Basic.h"

#include <gtest/gtest.h>

namespace {

using namespace kit;
using namespace Qt::Literals::StringLiterals;

struct OverlayScene {
    OffscreenHost host{{100, 100}};
    std::shared_ptr<const GlobalKey<OverlayState>> key = GlobalKey<OverlayState>::create();
    std::map<QString, int> builds;

    // The name serves twice: as the key that findElement looks up and as the index into builds.
    // The builder captures this, so the scene must outlive every entry that can still be built.
    OverlayEntryRef entry(const QString& name, Color color, bool opaque = false, bool maintain = false) {
        return OverlayEntry::create({.builder =
                                         [this, name, color](BuildContext&) {
                                             ++builds[name];
                                             return make<ColoredBox>({.key = valueKey(name), .color = color});
                                         },
                                     .opaque = opaque,
                                     .maintainState = maintain});
    }
    // Dereferences the key's state unchecked, so an Overlay with this key must already be mounted.
    OverlayState& overlay() { return *key->currentState(); }
};

TEST(Overlay, EntriesStackInInsertionOrderAndCanBeMovedOrRemoved) {
    OverlayScene s;
    auto red = s.entry(u"red"_s, Colors::red);
    auto green = s.entry(u"green"_s, Colors::green);
    auto blue = s.entry(u"blue"_s, Colors::blue);
    s.host.setRoot(make<Overlay>({.key = s.key, .initialEntries = {red}}));
    s.host.pump();
    EXPECT_EQ(s.host.pixel(50, 50).rgba(), Colors::red.value);

    s.overlay().insert(green);
    s.host.pump();
    EXPECT_EQ(s.host.pixel(50, 50).rgba(), Colors::green.value);

    s.overlay().insert(blue, red); // below red: hidden by both
    s.host.pump();
    // The list runs from bottom to top. The second argument of insert names the entry to go below,
    // the third the entry to go above.
    EXPECT_EQ(s.overlay().entries(), (std::vector<OverlayEntryRef>{blue, red, green}));
    EXPECT_EQ(s.host.pixel(50, 50).rgba(), Colors::green.value);

    // Blue is already inserted, so this changes its position instead of adding it again: the list
    // still has three entries.
    s.overlay().insert(blue, {}, green); // moved to the top
    s.host.pump();
    EXPECT_EQ(s.overlay().entries(), (std::vector<OverlayEntryRef>{red, green, blue}));
    EXPECT_EQ(s.host.pixel(50, 50).rgba(), Colors::blue.value);

    blue->remove();
    blue->remove(); // a second removal does nothing
    s.host.pump();
    EXPECT_FALSE(blue->inserted());
    EXPECT_EQ(s.overlay().entries().size(), 2u);
    EXPECT_EQ(s.host.pixel(50, 50).rgba(), Colors::green.value);
    EXPECT_EQ(s.host.findElement(valueKey(u"blue"_s)), nullptr);
}

TEST(Overlay, OpaqueEntryHidesThoseBelowUnlessTheyKeepTheirState) {
    OverlayScene s;
    // The two flags are opaque and maintainState: this entry covers nothing but asks to stay built
    // when covered.
    auto kept = s.entry(u"kept"_s, Colors::red, false, true);
    auto dropped = s.entry(u"dropped"_s, Colors::green);
    auto cover = s.entry(u"cover"_s, Colors::blue, true);
    s.host.setRoot(make<Overlay>({.key = s.key, .initialEntries = {kept, dropped}}));
    s.host.pump();
    s.overlay().insert(cover);
    s.host.pump();
    EXPECT_NE(s.host.findElement(valueKey(u"kept"_s)), nullptr);    // built offstage
    EXPECT_EQ(s.host.findElement(valueKey(u"dropped"_s)), nullptr); // not built at all
    // The flag changes while the entry is inserted, and the overlay has to notice without a new
    // insert: the next frame builds the dropped entry again.
    cover->setOpaque(false);
    s.host.pump();
    EXPECT_NE(s.host.findElement(valueKey(u"dropped"_s)), nullptr);
}

// A spinning ring under an opaque entry keeps its state but asks for no frames; uncovered, it spins again.
TEST(Overlay, AnimationsUnderAnOpaqueEntryStop) {
    OverlayScene s;
    // Without maintainState the ring would not be built under the cover at all, and the test would
    // show nothing about a kept animation being stopped.
    auto spinning = OverlayEntry::create(
        {.builder = [](BuildContext&) { return make<Center>({.child = make<CircularProgressIndicator>({})}); },
         .maintainState = true});
    auto cover = s.entry(u"cover"_s, Colors::blue, true);
    s.host.setRoot(make<Overlay>({.key = s.key, .initialEntries = {spinning}}));
    s.host.pump(std::chrono::milliseconds(16));
    EXPECT_TRUE(s.host.hasScheduledFrame());
    s.overlay().insert(cover);
    // The first frame builds the cover; the second gives a request still pending from before a
    // chance to run out.
    s.host.pump(std::chrono::milliseconds(16));
    s.host.pump(std::chrono::milliseconds(16));
    EXPECT_FALSE(s.host.hasScheduledFrame());
    cover->remove();
    s.host.pump(std::chrono::milliseconds(16));
    s.host.pump(std::chrono::milliseconds(16));
    EXPECT_TRUE(s.host.hasScheduledFrame());
}

TEST(Overlay, MarkNeedsBuildRebuildsOnlyThatEntry) {
    OverlayScene s;
    auto a = s.entry(u"a"_s, Colors::red);
    auto b = s.entry(u"b"_s, Colors::green);
    s.host.setRoot(make<Overlay>({.key = s.key, .initialEntries = {a, b}}));
    s.host.pump();
    const int before = s.builds[u"b"_s];
    a->markNeedsBuild();
    s.host.pump();
    // One build from the first frame and one from markNeedsBuild; b must stay at the count taken
    // before.
    EXPECT_EQ(s.builds[u"a"_s], 2);
    EXPECT_EQ(s.builds[u"b"_s], before);
}

} // namespace

namespace {

TEST(Overlay, ShowsDragFeedbackAboveItsEntries) {
    OverlayScene s;
    auto top = s.entry(u"top"_s, Colors::red);
    DragFeedbackOverlay* offered = nullptr;
    // The probe paints nothing. It looks the feedback overlay up from a context inside an entry,
    // and its builder stores the result during the pump.
    auto probe = OverlayEntry::create({.builder = [&offered](BuildContext& c) {
        offered = DragFeedbackOverlayScope::maybeOf(c);
        return SizedBox::shrink();
    }});
    s.host.setRoot(make<Overlay>({.key = s.key, .initialEntries = {probe, top}}));
    s.host.pump();
    // An assertion that ends the test, because offered is dereferenced from here on.
    ASSERT_EQ(offered, &s.overlay());

    const auto id = offered->show(make<SizedBox>({.key = valueKey(u"feedback"_s),
                                                  .width = 10,
                                                  .height = 10,
                                                  .child = make<ColoredBox>({.color = Colors::blue})}),
                                  {20, 30});
    s.host.pump();
    EXPECT_EQ(s.host.globalRect(valueKey(u"feedback"_s)), Rect::fromLTWH(20, 30, 10, 10));
    // The 10 by 10 box at (20, 30) has its centre at (25, 35); after the move to (50, 60) the
    // centre is (55, 65).
    EXPECT_EQ(s.host.pixel(25, 35).rgba(), Colors::blue.value);
    offered->move(id, {50, 60});
    s.host.pump();
    EXPECT_EQ(s.host.globalRect(valueKey(u"feedback"_s)).topLeft(), (Offset{50, 60}));
    s.overlay().insert(s.entry(u"later"_s, Colors::green)); // a later entry stays below the feedback
    s.host.pump();
    EXPECT_EQ(s.host.pixel(55, 65).rgba(), Colors::blue.value);
    offered->hide(id);
    // The id is no longer shown, and hiding it again must be harmless.
    offered->hide(id);
    s.host.pump();
    EXPECT_EQ(s.host.findElement(valueKey(u"feedback"_s)), nullptr);
}

} // namespace
