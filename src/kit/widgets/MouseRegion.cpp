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
    // Cursors along the hit path, deepest first: regions' and those that vary over an object (text spans).
    std::vector<MouseCursor> cursors;
    if (event.type != PointerEventType::removed) {
        const HitTestResult hits = binding_.hitTest(event.position);
        for (const HitTestEntry& entry : hits.path()) {
            if (auto* region = dynamic_cast<RenderMouseRegion*>(entry.target)) {
                now.push_back(region);
                cursors.push_back(region->cursor);
            } else if (auto* provider = dynamic_cast<const MouseCursorProvider*>(entry.target)) {
                cursors.push_back(provider->cursorAt(entry.localPosition));
            }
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
    for (const MouseCursor& c : cursors) {
        if (c.kind == MouseCursor::Kind::defer) continue;
        if (c.kind == MouseCursor::Kind::uncontrolled) return;
        next = c.shape;
        break;
    }
    if (next == cursor_) return;
    cursor_ = next;
    if (onCursorChange) onCursorChange(next);
}

} // namespace kit
