/*
 * Drives the layouts that leave placement to a delegate, using small delegates written here, and
 * checks where the children end up. Each test builds one tree in an offscreen host, then reads
 * rectangles by key or taps a point and counts which child heard it. The taps matter for the flow
 * and the indexed stack, where being laid out does not settle which child gets the pointer.
 */
#include "KitPrinters.h"
#include "kit/host/OffscreenHost.h"
#include "kit/widgets/Layout.h"

#include <gtest/gtest.h>

using namespace kit;

namespace {

// A title on top and a body filling the rest.
class TitleAndBody : public MultiChildLayoutDelegate {
public:
    // The title must be laid out first, because its height decides what is left for the body. In a
    // 200 by 100 view a title 30 high gives the body a tight 200 by 70 at y = 30. The title may be
    // missing, but the body is laid out unconditionally and has to be there.
    void performLayout(Size size) const override {
        double top = 0;
        if (hasChild(QStringLiteral("title"))) {
            top = layoutChild(QStringLiteral("title"), BoxConstraints::loose(size)).height;
            positionChild(QStringLiteral("title"), {0, 0});
        }
        layoutChild(QStringLiteral("body"), BoxConstraints::tight({size.width, size.height - top}));
        positionChild(QStringLiteral("body"), {0, top});
    }
    // The delegate has no fields, so a new instance cannot change the layout; one with settings
    // would have to compare them here.
    bool shouldRelayout(const MultiChildLayoutDelegate&) const override { return false; }
};

// Children along a diagonal, placed by paint-time transforms.
class Diagonal : public FlowDelegate {
public:
    // Child i is shifted by (30i, 20i), so the second child is painted at (30, 20).
    void paintChildren(FlowPaintingContext& c) const override {
        for (int i = 0; i < c.childCount(); ++i)
            c.paintChild(i, Matrix4::translationValues(i * 30.0, i * 20.0));
    }
    bool shouldRepaint(const FlowDelegate&) const override { return false; }
};

TEST(DelegateLayouts, multiChildLayoutById) {
    const KeyRef body = valueKey(1);
    OffscreenHost host({200, 100});
    host.setRoot(make<CustomMultiChildLayout>(
        {.delegate = std::make_shared<TitleAndBody>(),
         .children = {make<LayoutId>({.id = QStringLiteral("title"), .child = SizedBox::square(30)}),
                      make<LayoutId>({.id = QStringLiteral("body"), .child = SizedBox::expand({}, body)})}}));
    EXPECT_EQ(host.globalRect(body), (Rect{0, 30, 200, 100}));
    EXPECT_TRUE(host.errors().empty());
}

TEST(DelegateLayouts, flowPlacesAndHitTestsByTransform) {
    const KeyRef second = valueKey(2);
    int taps = 0;
    OffscreenHost host({200, 100});
    host.setRoot(make<Flow>({.delegate = std::make_shared<Diagonal>(),
                             .children = {make<SizedBox>({.width = 10, .height = 10}),
                                          make<Listener>({.key = second,
                                                          .behavior = HitTestBehavior::opaque,
                                                          .onPointerDown = [&taps](const PointerEvent&) { ++taps; },
                                                          .child = make<SizedBox>({.width = 10, .height = 10})})}}));
    // Flow gives children the flow's own constraints; this one is tight to the view.
    EXPECT_EQ(host.globalRect(second), (Rect{30, 20, 230, 120}));
    // Both children cover this point, which is (5, 5) in the second one's own coordinates. The hit
    // has to go through the inverse of the paint transform to find it.
    host.tap({35, 25});
    EXPECT_EQ(taps, 1);
}

TEST(DelegateLayouts, customSingleChildLayout) {
    class Corner : public SingleChildLayoutDelegate {
    public:
        // Without loosening, the view's tight constraints would stretch the child to 200 by 100
        // and its offset would be zero; loosened, it keeps 20 by 10 and lands at (180, 90).
        BoxConstraints getConstraintsForChild(const BoxConstraints& c) const override { return c.loosen(); }
        Offset getPositionForChild(Size size, Size child) const override {
            return {size.width - child.width, size.height - child.height};
        }
        bool shouldRelayout(const SingleChildLayoutDelegate&) const override { return false; }
    };
    const KeyRef child = valueKey(3);
    OffscreenHost host({200, 100});
    host.setRoot(make<CustomSingleChildLayout>(
        {.delegate = std::make_shared<Corner>(), .child = make<SizedBox>({.key = child, .width = 20, .height = 10})}));
    EXPECT_EQ(host.globalRect(child), (Rect{180, 90, 200, 100}));
}

TEST(DelegateLayouts, indexedStackShowsOneChild) {
    int first = 0, second = 0;
    // Each listener fills the stack and is opaque, so either would catch the tap if it took part
    // in hit testing.
    auto listener = [](int& counter) {
        return make<Listener>({.behavior = HitTestBehavior::opaque,
                               .onPointerDown = [&counter](const PointerEvent&) { ++counter; },
                               .child = SizedBox::expand()});
    };
    OffscreenHost host({100, 100});
    host.setRoot(make<IndexedStack>({.index = 1, .children = {listener(first), listener(second)}}));
    host.tap({50, 50});
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

} // namespace
