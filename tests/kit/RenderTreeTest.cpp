#include "kit/rendering/RenderFlex.h"
#include "kit/rendering/RenderProxyBox.h"

#include <gtest/gtest.h>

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
    const auto expect = [&](bool rootSafe, bool leftSafe, bool rightSafe, const char* step) {
        EXPECT_EQ(root.subtreePaintsOffThread(), rootSafe) << step;
        EXPECT_EQ(left.subtreePaintsOffThread(), leftSafe) << step;
        EXPECT_EQ(right.subtreePaintsOffThread(), rightSafe) << step;
    };
    expect(true, true, true, "all of them vouch");

    leaf.insertRenderChild(&uiOnly, 0);
    expect(false, true, false, "one deep under the right");
    leftInner.insertRenderChild(&uiOnlyToo, 0);
    expect(false, false, false, "one under each");
    leaf.removeRenderChild(&uiOnly, 0);
    expect(false, false, true, "the right's gone, the left's stays");
    root.removeRenderChild(&left, 0);
    expect(true, false, true, "the left detached");
    root.insertRenderChild(&left, 0);
    expect(false, false, true, "the left back in");
    // A subtree moves with what it holds.
    left.removeRenderChild(&leftInner, 0);
    right.removeRenderChild(&rightInner, 0);
    right.insertRenderChild(&leftInner, 0);
    expect(false, true, false, "moved to the right");
    root.setRenderChildren({&left});
    expect(true, true, false, "the right dropped");
    leftInner.removeRenderChild(&uiOnlyToo, 0);
    expect(true, true, true, "nothing left that cannot");
}

} // namespace
