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
    std::vector<std::pair<RenderMouseRegion*, std::weak_ptr<const void>>> now;
    // Cursors along the hit path, deepest first: regions' and those that vary over an object (text spans).
    std::vector<MouseCursor> cursors;
    if (event.type != PointerEventType::removed) {
        const HitTestResult hits = binding_.hitTest(event.position);
        for (const HitTestEntry& entry : hits.path()) {
            if (auto* region = dynamic_cast<RenderMouseRegion*>(entry.target)) {
                now.emplace_back(region, region->liveness());
                cursors.push_back(region->cursor);
            } else if (auto* provider = dynamic_cast<const MouseCursorProvider*>(entry.target)) {
                cursors.push_back(provider->cursorAt(entry.localPosition));
            }
        }
    }
    // A live region at the address of a destroyed one is another region.
    const auto contains = [](const auto& v, const auto& entry) {
        return std::any_of(v.begin(), v.end(), [&](const auto& e) {
            return e.first == entry.first && !e.second.expired() && !e.second.owner_before(entry.second) &&
                   !entry.second.owner_before(e.second);
        });
    };
    const auto before = std::exchange(inside_, now);
    for (const auto& entry : before) {
        // An exit handler may rebuild the tree and destroy regions still to be told.
        if (entry.second.expired() || contains(now, entry)) continue;
        RenderMouseRegion* r = entry.first;
        if (r->attached() && r->onExit) r->onExit(event);
    }
    for (auto it = now.rbegin(); it != now.rend(); ++it)
        if (!it->second.expired() && !contains(before, *it) && it->first->onEnter) it->first->onEnter(event);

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
