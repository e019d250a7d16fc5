#pragma once

#include "kit/gestures/Recognizers.h"
#include "kit/widgets/Basic.h"

namespace kit {

class ViewBinding;

// One view's gesture arena: closed after each down has reached every target, swept after each up.
class ViewGestures {
public:
    explicit ViewGestures(ViewBinding& binding);
    ~ViewGestures();
    ViewGestures(const ViewGestures&) = delete;
    ViewGestures& operator=(const ViewGestures&) = delete;
    GestureArenaManager& arena() { return arena_; }

private:
    ViewBinding& binding_;
    GestureArenaManager arena_{};
    int observer_ = 0;
};

// Puts a view's arena at the disposal of the detectors below, so that they compete for each pointer.
class GestureArenaScope : public InheritedWidget {
public:
    struct Props {
        KeyRef key{};
        GestureArenaManager* arena = nullptr;
        WidgetRef child{};
    };
    explicit GestureArenaScope(Props p)
        : InheritedWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
    bool updateShouldNotify(const InheritedWidget& old) const override;
    static GestureArenaManager* maybeOf(BuildContext& context);
};

// Taps and drags of its subtree. Only the gestures with a bound callback take part; a detector with no arena
// scope above it decides on its own.
class GestureDetector : public StatefulWidget {
public:
    struct Props {
        KeyRef key{};
        std::optional<HitTestBehavior> behavior{};
        DragStartBehavior dragStartBehavior = DragStartBehavior::start;
        std::function<void(const TapDownDetails&)> onTapDown{};
        std::function<void(const TapUpDetails&)> onTapUp{};
        std::function<void()> onTap{};
        std::function<void()> onTapCancel{};
        std::function<void()> onSecondaryTap{};
        std::function<void(const DragStartDetails&)> onHorizontalDragStart{};
        std::function<void(const DragUpdateDetails&)> onHorizontalDragUpdate{};
        std::function<void(const DragEndDetails&)> onHorizontalDragEnd{};
        std::function<void()> onHorizontalDragCancel{};
        std::function<void(const DragStartDetails&)> onVerticalDragStart{};
        std::function<void(const DragUpdateDetails&)> onVerticalDragUpdate{};
        std::function<void(const DragEndDetails&)> onVerticalDragEnd{};
        std::function<void()> onVerticalDragCancel{};
        std::function<void(const DragStartDetails&)> onPanStart{};
        std::function<void(const DragUpdateDetails&)> onPanUpdate{};
        std::function<void(const DragEndDetails&)> onPanEnd{};
        std::function<void()> onPanCancel{};
        WidgetRef child{};
    };
    explicit GestureDetector(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    std::unique_ptr<State> createState() const override;
};

} // namespace kit
