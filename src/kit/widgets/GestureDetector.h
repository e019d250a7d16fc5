#pragma once

#include "kit/gestures/Recognizers.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/FocusWidgets.h"

#include <map>
#include <string>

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
    const WidgetRef& childWidget() const override { return props.child; }
    bool updateShouldNotify(const InheritedWidget& old) const override;
    static GestureArenaManager* maybeOf(BuildContext& context);
};

// Makes and configures one recogniser of a RawGestureDetector.
struct GestureRecognizerFactory {
    std::function<std::unique_ptr<GestureRecognizer>(GestureArenaManager&)> create{};
    std::function<void(GestureRecognizer&)> configure{};
};

template <class R, class... A>
GestureRecognizerFactory recognizerFactory(std::function<void(R&)> configure, A... args) {
    return {[args...](GestureArenaManager& arena) { return std::make_unique<R>(arena, args...); },
            [configure = std::move(configure)](GestureRecognizer& r) { configure(static_cast<R&>(r)); }};
}

// Feeds the pointers that go down on its subtree to the recognisers it is given. Each recogniser lives as long as
// its name stays in `gestures` and is configured again at every build. With no arena scope above, its recognisers
// compete in an arena of their own.
class RawGestureDetector : public StatefulWidget {
public:
    struct Props {
        KeyRef key{};
        std::map<std::string, GestureRecognizerFactory> gestures{};
        std::optional<HitTestBehavior> behavior{};
        WidgetRef child{};
    };
    explicit RawGestureDetector(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    std::unique_ptr<State> createState() const override;
};

// The gestures of its subtree. Only the gestures with a bound callback take part; a bound double tap makes a single
// tap wait until no second tap can follow.
class GestureDetector : public StatelessWidget {
public:
    struct Props {
        KeyRef key{};
        std::optional<HitTestBehavior> behavior{};
        // Keeps the tap out of the semantics tree.
        bool excludeFromSemantics = false;
        DragStartBehavior dragStartBehavior = DragStartBehavior::start;
        std::function<void(const TapDownDetails&)> onTapDown{};
        std::function<void(const TapUpDetails&)> onTapUp{};
        std::function<void()> onTap{};
        std::function<void()> onTapCancel{};
        std::function<void(const TapDownDetails&)> onSecondaryTapDown{};
        std::function<void(const TapUpDetails&)> onSecondaryTapUp{};
        std::function<void()> onSecondaryTap{};
        std::function<void()> onSecondaryTapCancel{};
        std::function<void(const TapDownDetails&)> onTertiaryTapDown{};
        std::function<void(const TapUpDetails&)> onTertiaryTapUp{};
        std::function<void()> onTertiaryTap{};
        std::function<void()> onTertiaryTapCancel{};
        std::function<void(const TapDownDetails&)> onDoubleTapDown{};
        std::function<void()> onDoubleTap{};
        std::function<void()> onDoubleTapCancel{};
        std::function<void(const LongPressStartDetails&)> onLongPressStart{};
        std::function<void()> onLongPress{};
        std::function<void(const LongPressMoveUpdateDetails&)> onLongPressMoveUpdate{};
        std::function<void(const LongPressEndDetails&)> onLongPressEnd{};
        std::function<void()> onLongPressUp{};
        std::function<void()> onLongPressCancel{};
        std::function<void(const LongPressStartDetails&)> onSecondaryLongPressStart{};
        std::function<void()> onSecondaryLongPress{};
        std::function<void(const LongPressMoveUpdateDetails&)> onSecondaryLongPressMoveUpdate{};
        std::function<void(const LongPressEndDetails&)> onSecondaryLongPressEnd{};
        std::function<void()> onSecondaryLongPressUp{};
        std::function<void()> onSecondaryLongPressCancel{};
        std::function<void(const DragDownDetails&)> onHorizontalDragDown{};
        std::function<void(const DragStartDetails&)> onHorizontalDragStart{};
        std::function<void(const DragUpdateDetails&)> onHorizontalDragUpdate{};
        std::function<void(const DragEndDetails&)> onHorizontalDragEnd{};
        std::function<void()> onHorizontalDragCancel{};
        std::function<void(const DragDownDetails&)> onVerticalDragDown{};
        std::function<void(const DragStartDetails&)> onVerticalDragStart{};
        std::function<void(const DragUpdateDetails&)> onVerticalDragUpdate{};
        std::function<void(const DragEndDetails&)> onVerticalDragEnd{};
        std::function<void()> onVerticalDragCancel{};
        std::function<void(const DragDownDetails&)> onPanDown{};
        std::function<void(const DragStartDetails&)> onPanStart{};
        std::function<void(const DragUpdateDetails&)> onPanUpdate{};
        std::function<void(const DragEndDetails&)> onPanEnd{};
        std::function<void()> onPanCancel{};
        std::function<void(const ScaleStartDetails&)> onScaleStart{};
        std::function<void(const ScaleUpdateDetails&)> onScaleUpdate{};
        std::function<void(const ScaleEndDetails&)> onScaleEnd{};
        std::function<void(const ForcePressDetails&)> onForcePressStart{};
        std::function<void(const ForcePressDetails&)> onForcePressPeak{};
        std::function<void(const ForcePressDetails&)> onForcePressUpdate{};
        std::function<void(const ForcePressDetails&)> onForcePressEnd{};
        WidgetRef child{};
    };
    explicit GestureDetector(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef build(BuildContext& context) const override;
};

// A plain control of a view (a row, a chip, a small button drawn by hand): an opaque tap detector that the keyboard
// reaches with Tab and presses with Enter or Space, with the focus ring; `onActivate` runs on each. Without it the
// target takes neither taps nor the focus.
class TapTarget : public PropsWidget<StatelessWidget, TapFocusProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

} // namespace kit
