#pragma once

#include "kit/gestures/Recognizers.h"
#include "kit/scroll/ScrollController.h"
#include "kit/widgets/Framework.h"

namespace kit {

class RenderAbstractViewport;
class ScrollableState;
class FocusNode;
struct KeyEvent;

// How a reveal places its target: at `alignment` always, or only when it sticks out past one edge.
enum class ScrollPositionAlignmentPolicy {
    explicitAlignment,  // the target goes to `alignment` (0 leading edge, 1 trailing edge)
    keepVisibleAtEnd,   // scrolls only when the target ends past the trailing edge, to end there
    keepVisibleAtStart, // scrolls only when the target starts before the leading edge, to start there
};

struct EnsureVisibleOptions {
    double alignment = 0;
    ScrollPositionAlignmentPolicy alignmentPolicy = ScrollPositionAlignmentPolicy::explicitAlignment;
    Duration duration{0};
    CurveRef curve{}; // ease when unset
    // Moves only the nearest scroll view, leaving those further out where they are.
    bool nearestOnly = false;
    std::function<void()> onDone{};
};

// Makes its viewport scroll: owns a scroll position (through the controller, or one of its own), turns drags,
// flings and the wheel into moves of it, and reports them as scroll notifications. The keys move it too while the
// focus is on it or on a control inside it: the arrows (after the focus found no control that way), Page Up and
// Page Down, Home and End. It is a Tab stop of its own while it has something to scroll and no stop inside.
struct ScrollableProps {
    KeyRef key{};
    AxisDirection axisDirection = AxisDirection::down;
    std::shared_ptr<ScrollController> controller{};
    ScrollPhysicsRef physics{};
    DragStartBehavior dragStartBehavior = DragStartBehavior::start;
    std::function<WidgetRef(BuildContext&, ScrollPosition&)> viewportBuilder{};
};
class Scrollable : public PropsWidget<StatefulWidget, ScrollableProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;

    // The nearest scroll view above `context`.
    static ScrollableState* maybeOf(BuildContext& context);
    // Reveals the render object of `context` (or `rect` of it) in every scroll view above it, each scrolling as
    // little as it can; jumps, or animates with the ease curve over `duration`. `onDone` runs when every scroll
    // has ended. False when there is nothing to reveal or nothing to scroll.
    static bool ensureVisible(BuildContext& context, Duration duration = Duration{0}, std::optional<Rect> rect = {},
                              std::function<void()> onDone = {});
    // Reveals the render object of `context` by the options' alignment and policy, in the nearest scroll view or
    // in every one above it. False when there is nothing to reveal or nothing to scroll.
    static bool ensureVisible(BuildContext& context, const EnsureVisibleOptions& options);
};

// The callbacks of a drag along one axis.
struct AxisDrag {
    std::function<void(const DragStartDetails&)> onStart{};
    std::function<void(const DragUpdateDetails&)> onUpdate{};
    std::function<void(const DragEndDetails&)> onEnd{};
    std::function<void()> onCancel{};
};

// An opaque detector of drags along `axis` only.
WidgetRef axisDragDetector(Axis axis, AxisDrag drag, WidgetRef child,
                           DragStartBehavior dragStartBehavior = DragStartBehavior::start);

// The physics every scroll view falls back on.
ScrollPhysicsRef defaultScrollPhysics();

// The physics the scroll views below take by default (a platform's feel: bouncing on iOS, clamping elsewhere).
struct ScrollConfigurationProps {
    KeyRef key{};
    ScrollPhysicsRef physics{};
    WidgetRef child{};
};
class ScrollConfiguration : public PropsWidget<InheritedWidget, ScrollConfigurationProps> {
public:
    using PropsWidget::PropsWidget;
    bool updateShouldNotify(const InheritedWidget& old) const override;
    // The nearest configuration's physics, or defaultScrollPhysics().
    static ScrollPhysicsRef physicsOf(BuildContext& context);
};

class ScrollableState : public StateOf<Scrollable>, public ScrollContext {
public:
    ScrollPosition& position() const { return *position_; }
    RenderAbstractViewport* viewport() const;
    // Scrolls this view so that `object` (or `rect` of it) shows; returns the revealed part in the viewport's
    // coordinates after the scroll, or nothing when the object is not inside this view.
    std::optional<Rect> reveal(const RenderObject& object, std::optional<Rect> rect, Duration duration,
                               const std::function<void()>& onDone);
    // Scrolls so that `object` sits as the options say; false when the object is not inside this view.
    bool revealAligned(const RenderObject& object, const EnsureVisibleOptions& options,
                       const std::function<void()>& onDone);

    void initState() override;
    void didUpdateWidget(const StatefulWidget& oldWidget) override;
    void dispose() override;
    WidgetRef build(BuildContext& context) override;

    Scheduler* scrollScheduler() const override;
    AxisDirection axisDirection() const override { return widget().props.axisDirection; }
    void notifyScroll(const ScrollNotification& notification) override;

private:
    ScrollPhysicsRef effectivePhysics() const;
    bool canDrag() const;
    // Offset units per pointer unit: content moves with the finger, so offsets run against the drag.
    double sign() const;
    ScrollController* controller() const;
    // Moves the position for a key; false when the key is none of the view's or the view is at that end already.
    bool scrollByKey(const KeyEvent& event);
    bool takesTheFocus() const;

    std::unique_ptr<ScrollController> ownController_{};
    std::shared_ptr<FocusNode> keyNode_{};
    std::unique_ptr<ScrollPosition> position_{};
    int listener_ = 0;
    bool canDrag_ = false;
};

} // namespace kit
