#include "kit/widgets/MouseRegion.h"

#include "kit/widgets/Binding.h"

#include <algorithm>

namespace kit {

void RenderMouseRegion::handleEvent(const PointerEvent& event, const HitTestEntry&) {
    if (event.type == PointerEventType::hover && onHover) onHover(event);
}

void MouseRegion::updateRenderObject(BuildContext&, RenderObject& r) const {
    auto& m = static_cast<RenderMouseRegion&>(r);
    m.onEnter = props.onEnter;
    m.onExit = props.onExit;
    m.onHover = props.onHover;
    m.cursor = props.cursor;
    m.behavior = props.hitTestBehavior.value_or(props.opaque ? HitTestBehavior::opaque : HitTestBehavior::translucent);
}

MouseTracker::MouseTracker(ViewBinding& binding)
    : binding_(binding) {
    observer_ = binding_.addPointerObserver([this](const PointerEvent& e) { track(e); });
}

MouseTracker::~MouseTracker() {
    binding_.removePointerObserver(observer_);
}

void MouseTracker::track(const PointerEvent& event) {
    if (event.kind != PointerDeviceKind::mouse) return;
    std::vector<RenderMouseRegion*> now;
    if (event.type != PointerEventType::removed) {
        const HitTestResult hits = binding_.hitTest(event.position);
        for (const HitTestEntry& entry : hits.path()) {
            if (auto* region = dynamic_cast<RenderMouseRegion*>(entry.target)) now.push_back(region);
        }
    }
    const auto contains = [](const std::vector<RenderMouseRegion*>& v, RenderMouseRegion* r) {
        return std::find(v.begin(), v.end(), r) != v.end();
    };
    const auto before = std::exchange(inside_, now);
    for (RenderMouseRegion* r : before)
        if (!contains(now, r) && r->attached() && r->onExit) r->onExit(event);
    for (auto it = now.rbegin(); it != now.rend(); ++it)
        if (!contains(before, *it) && (*it)->onEnter) (*it)->onEnter(event);

    // The deepest region that does not defer decides; an uncontrolled one leaves the cursor as it is.
    Qt::CursorShape next = Qt::ArrowCursor;
    for (RenderMouseRegion* r : now) {
        if (r->cursor.kind == MouseCursor::Kind::defer) continue;
        if (r->cursor.kind == MouseCursor::Kind::uncontrolled) return;
        next = r->cursor.shape;
        break;
    }
    if (next == cursor_) return;
    cursor_ = next;
    if (onCursorChange) onCursorChange(next);
}

} // namespace kit
