/*
 * Tells a callback how much of a child shows in the view. After each frame the state measures its
 * render box through visibleBoundsOf, which narrows the box's rectangle by the clipping ancestors,
 * and reports only a changed size or visible part. Each frame callback queues the next one, until
 * dispose clears the flag they share.
 */
#include "kit/widgets/VisibilityDetector.h"

#include "kit/rendering/RenderProxyBox.h"
#include "kit/scheduler/Scheduler.h"
#include "kit/scroll/RenderViewport.h"

namespace kit {

namespace {

Rect intersectRects(const Rect& a, const Rect& b) {
    const Rect r = Rect::fromLTRB(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                                  std::min(a.bottom, b.bottom));
    // Rectangles that do not meet come out inverted; the zero rectangle keeps two negative sides
    // from multiplying into a positive area.
    return r.isEmpty() ? Rect{} : r;
}

class VisibilityDetectorState : public StateOf<VisibilityDetector> {
public:
    void initState() override { watch(); }
    void dispose() override {
        *alive_ = false;
        // A closing report is due only if the last one said visible; otherwise the listener
        // already knows.
        if (last_ && last_->visibleFraction > 0 && widget().props.onVisibilityChanged)
            widget().props.onVisibilityChanged({widget().props.key, last_->size, {}, 0});
    }
    WidgetRef build(BuildContext&) override { return widget().props.child; }

private:
    // Checks after every frame while mounted; a check costs a walk up the render tree.
    void watch() {
        Scheduler* scheduler = context().scheduler();
        if (!scheduler) return;
        // The callback owns a share of the flag, which therefore outlives the state and must be
        // read before this is touched.
        scheduler->addPostFrameCallback([this, alive = alive_](Duration) {
            if (!*alive) return;
            check();
            watch();
        });
    }
    void check() {
        auto* box = dynamic_cast<RenderBox*>(context().findRenderObject());
        if (!box || !box->attached() || !box->hasSize()) return;
        VisibilityInfo info{widget().props.key, box->size(), VisibilityDetector::visibleBoundsOf(*box), 0};
        const double area = info.size.width * info.size.height;
        // A box without area keeps the fraction 0 instead of dividing by zero. For a 200 by 100
        // box showing 200 by 25 the result is 0.25.
        if (area > 0) info.visibleFraction = info.visibleBounds.width() * info.visibleBounds.height() / area;
        if (last_ && last_->size == info.size && last_->visibleBounds == info.visibleBounds) return;
        last_ = info;
        if (widget().props.onVisibilityChanged) widget().props.onVisibilityChanged(info);
    }

    std::optional<VisibilityInfo> last_{};
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace

std::unique_ptr<State> VisibilityDetector::createState() const {
    return std::make_unique<VisibilityDetectorState>();
}

Rect VisibilityDetector::visibleBoundsOf(const RenderBox& box) {
    const Rect local = Rect::fromOffsetSize({}, box.size());
    Rect visible = box.getTransformTo(nullptr).transformRect(local);
    for (const RenderObject* a = box.parent(); a; a = a->parent()) {
        if (auto* offstage = dynamic_cast<const RenderOffstage*>(a); offstage && offstage->offstage()) return {};
        // The root counts as a clip because its bounds stand for the view's edges.
        const bool clips =
            !a->parent() || dynamic_cast<const RenderAbstractViewport*>(a) || dynamic_cast<const RenderClipBox*>(a);
        if (clips) visible = intersectRects(visible, a->getTransformTo(nullptr).transformRect(a->paintBounds()));
        if (visible.isEmpty()) return {};
    }
    // Back into the box's own coordinates.
    const Matrix4 toGlobal = box.getTransformTo(nullptr);
    const Offset origin = toGlobal.transformRect(local).topLeft();
    // A 100 high box at y 580 in a 600 high view shows 580 to 600, which becomes 0 to 20.
    return visible.shift(Offset{} - origin);
}

} // namespace kit
