#pragma once

#include "kit/widgets/DragFeedbackOverlay.h"
#include "kit/widgets/GestureDetector.h"

#include <any>

namespace kit {

// Where the feedback sits under the pointer: as the child sat when the drag began, or with its top left corner at
// the pointer.
enum class DragAnchor { child, pointer };

struct DraggableDetails {
    bool wasAccepted = false;
    Offset velocity{};
    Offset offset{}; // the feedback's top left corner, global
};

struct DragTargetDetails {
    std::any data{};
    Offset offset{}; // the feedback's top left corner, global
};

// Carries `data` to a DragTarget: a drag over its child shows `feedback` under the pointer (in the nearest drag
// feedback overlay, or drawn by the draggable itself when there is none) and `childWhenDragging` in its place.
struct DraggableProps {
    KeyRef key{};
    WidgetRef child{};
    WidgetRef feedback{};
    WidgetRef childWhenDragging{};
    std::any data{};
    // Restricts the drag, and the feedback, to one axis.
    std::optional<Axis> axis{};
    DragAnchor dragAnchor = DragAnchor::child;
    Offset feedbackOffset{};
    // Zero turns dragging off.
    std::optional<int> maxSimultaneousDrags{};
    // Set, a press held this long starts the drag; unset, moving past the slop does.
    std::optional<std::chrono::milliseconds> delay{};
    // Set, a drag goes on when the draggable leaves the tree (its child was the very thing being moved): the drag
    // feedback layer follows the pointer and the callbacks still run. Unset, such a drag ends quietly.
    bool outlivesRemoval = false;
    std::function<void()> onDragStarted{};
    std::function<void(const DragUpdateDetails&)> onDragUpdate{};
    std::function<void(Offset velocity, Offset offset)> onDraggableCanceled{};
    std::function<void(const DraggableDetails&)> onDragEnd{};
    std::function<void()> onDragCompleted{};
};
class Draggable : public PropsWidget<StatefulWidget, DraggableProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
};

// A Draggable whose drag starts with a long press, so that its child can still scroll or be tapped.
class LongPressDraggable : public StatelessWidget {
public:
    using Props = Draggable::Props;
    explicit LongPressDraggable(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef build(BuildContext& context) const override;
};

// Receives the data of drags that end over it. `builder` sees the data of the drags over it now: those it would
// accept (`onWillAccept` unset or true) and those it would not.
class DragTarget : public StatefulWidget {
public:
    using Builder = std::function<WidgetRef(BuildContext&, const std::vector<std::any>& candidates,
                                            const std::vector<std::any>& rejected)>;
    struct Props {
        KeyRef key{};
        Builder builder{};
        std::function<bool(const std::any&)> onWillAccept{};
        std::function<void(const std::any&)> onAccept{};
        std::function<void(const DragTargetDetails&)> onAcceptWithDetails{};
        std::function<void(const DragTargetDetails&)> onMove{};
        std::function<void(const std::any&)> onLeave{};
        HitTestBehavior hitTestBehavior = HitTestBehavior::translucent;
    };
    explicit DragTarget(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    std::unique_ptr<State> createState() const override;
};

// A drag feedback overlay above its child; the hosts put one around every app, and an overlay of routes can take
// its place.
struct DragFeedbackLayerProps {
    KeyRef key{};
    WidgetRef child{};
};
class DragFeedbackLayer : public PropsWidget<StatefulWidget, DragFeedbackLayerProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
};

} // namespace kit
