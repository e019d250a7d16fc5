#include "kit/host/OffscreenHost.h"
#include "kit/rendering/RenderFlex.h"
#include "kit/rendering/RenderProxyBox.h"
#include "kit/rendering/RenderStack.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Builders.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kit;

namespace {

// A box type that vouches for nothing: its painting stays on the UI thread.
class UiThreadBox : public RenderProxyBox {};

// Whether each layer may paint on a worker follows the subtree under it as children come, go and move.
TEST(RenderTree, offThreadPaintingFollowsTheSubtree) {
    RenderFlex root;
    RenderRepaintBoundary left, right;
    RenderPadding leftInner, rightInner;
    UiThreadBox uiOnly, uiOnlyToo;
    RenderDecoratedBox leaf;
    root.insertRenderChild(&left, 0);
    root.insertRenderChild(&right, 1);
    left.insertRenderChild(&leftInner, 0);
    right.insertRenderChild(&rightInner, 0);
    rightInner.insertRenderChild(&leaf, 0);
    struct Step {
        const char* name;
        std::function<void()> change;
        bool root, left, right; // whether each may paint on a worker afterwards
    };
    const Step steps[] = {
        {"all of them vouch", [] {}, true, true, true},
        {"one deep under the right", [&] { leaf.insertRenderChild(&uiOnly, 0); }, false, true, false},
        {"one under each", [&] { leftInner.insertRenderChild(&uiOnlyToo, 0); }, false, false, false},
        {"the right's gone, the left's stays", [&] { leaf.removeRenderChild(&uiOnly, 0); }, false, false, true},
        {"the left detached", [&] { root.removeRenderChild(&left, 0); }, true, false, true},
        {"the left back in", [&] { root.insertRenderChild(&left, 0); }, false, false, true},
        // A subtree moves with what it holds.
        {"moved to the right",
         [&] {
             left.removeRenderChild(&leftInner, 0);
             right.removeRenderChild(&rightInner, 0);
             right.insertRenderChild(&leftInner, 0);
         },
         false, true, false},
        {"the right dropped", [&] { root.setRenderChildren({&left}); }, true, true, false},
        {"nothing left that cannot", [&] { leftInner.removeRenderChild(&uiOnlyToo, 0); }, true, true, true},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(root.subtreePaintsOffThread(), step.root) << step.name;
        EXPECT_EQ(left.subtreePaintsOffThread(), step.left) << step.name;
        EXPECT_EQ(right.subtreePaintsOffThread(), step.right) << step.name;
    }
}

// A child gets the parent data of whichever parent holds it now, whether that fits inside the child or not.
TEST(RenderTree, parentDataFollowsTheParent) {
    RenderFlex flex;
    RenderStack stack;
    RenderPadding padding;
    RenderDecoratedBox child;
    flex.insertRenderChild(&child, 0);
    child.parentDataAs<FlexParentData>()->flex = 3;
    flex.removeRenderChild(&child, 0);
    stack.insertRenderChild(&child, 0);
    ASSERT_NE(child.parentDataAs<StackParentData>(), nullptr);
    EXPECT_EQ(child.parentDataAs<FlexParentData>(), nullptr);
    child.parentDataAs<StackParentData>()->left = 7.0;
    stack.removeRenderChild(&child, 0);
    flex.insertRenderChild(&child, 0);
    ASSERT_NE(child.parentDataAs<FlexParentData>(), nullptr);
    EXPECT_EQ(child.parentDataAs<FlexParentData>()->flex, 0) << "fresh data, not the last flex parent's";
    EXPECT_EQ(child.parentDataAs<StackParentData>(), nullptr);
    flex.removeRenderChild(&child, 0);
    padding.insertRenderChild(&child, 0);
    EXPECT_NE(child.parentDataAs<BoxParentData>(), nullptr);
}

// Layer pixels are kept for the next layers: a frame painted where an earlier view's frame was shows nothing of it.
TEST(RenderTree, reusedLayerPixelsStartClear) {
    const auto boxes = [](Color color) {
        WidgetList rows;
        for (int r = 0; r < 4; ++r)
            rows.push_back(
                make<Expanded>({.child = make<RepaintBoundary>({.child = make<ColoredBox>({.color = color})})}));
        return make<Column>({.crossAxisAlignment = CrossAxisAlignment::stretch, .children = rows});
    };
    {
        OffscreenHost earlier({64, 48});
        earlier.setRoot(boxes(Color(0xFFFF0000)));
    }
    OffscreenHost later({64, 48});
    later.setRoot(boxes(Color(0x00000000)));
    const QImage frame = later.image();
    int shown = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (frame.pixel(x, y) != 0) ++shown;
    EXPECT_EQ(shown, 0);
}

// A box that counts how often it joins and leaves a tree, and a widget for it.
int joined = 0, left = 0;
class CountingBox : public RenderProxyBox {
public:
    void attach(PipelineOwner* owner) override {
        ++joined;
        RenderProxyBox::attach(owner);
    }
    void detach() override {
        ++left;
        RenderProxyBox::detach();
    }
};
struct CountedProps {
    KeyRef key{};
    WidgetRef child{};
};
class Counted : public PropsWidget<SingleChildBoxWidget<CountingBox>, CountedProps> {
public:
    using PropsWidget::PropsWidget;
};

// Rows of boxes, each box a counted one around a counted one, for the rows given (by their keys).
WidgetRef countedRows(const std::vector<int>& rows) {
    WidgetList column;
    for (int r : rows) {
        WidgetList cells;
        for (int c = 0; c < 3; ++c)
            cells.push_back(make<Expanded>({.child = make<Counted>({.child = make<Counted>({})})}));
        column.push_back(make<Expanded>(
            {.key = valueKey(r),
             .child = make<Row>({.crossAxisAlignment = CrossAxisAlignment::stretch, .children = cells})}));
    }
    return make<Column>({.crossAxisAlignment = CrossAxisAlignment::stretch, .children = column});
}

// Boxes that go with their parents leave the tree once each, whether the rows around them go or the whole tree
// does; what stays is laid out again without them.
TEST(RenderTree, boxesLeaveOnceAsTheirParentsGo) {
    joined = left = 0;
    OffscreenHost host({90, 60});
    host.setRoot(countedRows({0, 1, 2}));
    EXPECT_EQ(joined, 18);
    EXPECT_EQ(left, 0);
    host.setRoot(countedRows({0, 2}));
    EXPECT_EQ(left, 6) << "the middle row's boxes";
    EXPECT_EQ(host.globalRect(valueKey(2)), (Rect{0, 30, 90, 60})) << "the last row takes the half left";
    host.setRoot(make<SizedBox>({}));
    EXPECT_EQ(left, 18);
    EXPECT_EQ(joined, 18);
    EXPECT_TRUE(host.errors().empty());
}

// A builder that runs in layout may drop a subtree holding a box that waits for its own layout in the same frame:
// the frame must pass over it (the memory checker runs this one too).
class DroppedInner : public StatefulWidget {
public:
    using StatefulWidget::StatefulWidget;
    std::unique_ptr<State> createState() const override;
};
class DroppedInnerState : public StateOf<DroppedInner> {
public:
    double padding = 1;
    WidgetRef build(BuildContext&) override {
        return make<Padding>(
            {.padding = EdgeInsets::all(padding), .child = make<ColoredBox>({.color = Color(0xFF2196F3)})});
    }
};
std::unique_ptr<State> DroppedInner::createState() const {
    return std::make_unique<DroppedInnerState>();
}
class DroppingOuter : public StatefulWidget {
public:
    using StatefulWidget::StatefulWidget;
    std::unique_ptr<State> createState() const override;
};
class DroppingOuterState : public StateOf<DroppingOuter> {
public:
    bool shown = true;
    WidgetRef build(BuildContext&) override {
        const bool show = shown;
        return make<LayoutBuilder>({.builder = [show](BuildContext&, const BoxConstraints&) -> WidgetRef {
            return make<Center>({.child = make<SizedBox>({.width = 40,
                                                          .height = 30,
                                                          .child = show ? WidgetRef(std::make_shared<DroppedInner>(
                                                                              valueKey(QStringLiteral("inner"))))
                                                                        : WidgetRef{}})});
        }});
    }
};
std::unique_ptr<State> DroppingOuter::createState() const {
    return std::make_unique<DroppingOuterState>();
}

TEST(LayoutLifetime, aBoxDroppedByAnEarlierLayoutOfTheFrameIsPassedOver) {
    OffscreenHost host({64, 48});
    const KeyRef outerKey = valueKey(QStringLiteral("outer"));
    host.setRoot(std::make_shared<DroppingOuter>(outerKey));
    auto* outer = host.findState<DroppingOuterState>(outerKey);
    auto* inner = host.findState<DroppedInnerState>(valueKey(QStringLiteral("inner")));
    ASSERT_TRUE(outer && inner);
    EXPECT_NE(host.image().pixel(32, 24), 0u);
    // Both wait for layout; the builder's, the shallower, goes first and takes the other away.
    inner->setState([inner] { inner->padding = 3; });
    outer->setState([outer] { outer->shown = false; });
    host.pump();
    EXPECT_EQ(host.findState<DroppedInnerState>(valueKey(QStringLiteral("inner"))), nullptr);
    EXPECT_EQ(host.image().pixel(32, 24), 0u);
}

} // namespace
