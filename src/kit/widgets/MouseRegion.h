#pragma once

#include "kit/rendering/MouseCursor.h"
#include "kit/rendering/RenderProxyBox.h"
#include "kit/widgets/Basic.h"

#include <QtCore/Qt>

namespace kit {

class ViewBinding;

class RenderMouseRegion : public RenderProxyBoxWithHitTestBehavior {
public:
    using Handler = std::function<void(const PointerEvent&)>;
    Handler onEnter, onExit, onHover{};
    MouseCursor cursor{};
    void handleEvent(const PointerEvent& event, const HitTestEntry& entry) override;
};

struct MouseRegionProps {
    KeyRef key{};
    RenderMouseRegion::Handler onEnter{};
    RenderMouseRegion::Handler onExit{};
    RenderMouseRegion::Handler onHover{};
    MouseCursor cursor{};
    // An opaque region is hit all over, so that regions behind it (not its ancestors) miss the mouse.
    bool opaque = true;
    std::optional<HitTestBehavior> hitTestBehavior{};
    WidgetRef child{};
};
class MouseRegion : public PropsWidget<SingleChildBoxWidget<RenderMouseRegion>, MouseRegionProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

// Follows the mouse over one view: tells regions when it enters and leaves them and picks the cursor.
class MouseTracker {
public:
    explicit MouseTracker(ViewBinding& binding);
    ~MouseTracker();
    MouseTracker(const MouseTracker&) = delete;
    MouseTracker& operator=(const MouseTracker&) = delete;

    // Called with each new cursor; a window host sets it on the window.
    std::function<void(Qt::CursorShape)> onCursorChange;
    Qt::CursorShape cursor() const { return cursor_; }

private:
    void track(const PointerEvent& event);

    ViewBinding& binding_;
    int observer_ = 0;
    // With a handle each, so that a region destroyed while the mouse was over it is never touched again.
    std::vector<std::pair<RenderMouseRegion*, std::weak_ptr<const void>>> inside_{};
    Qt::CursorShape cursor_ = Qt::ArrowCursor;
};

} // namespace kit
