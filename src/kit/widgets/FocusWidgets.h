#pragma once

#include "kit/focus/Focus.h"
#include "kit/painting/Decoration.h"
#include "kit/widgets/Basic.h"

namespace kit {

// Puts a view's focus manager at the disposal of the Focus widgets below.
class FocusManagerScope : public InheritedWidget {
public:
    struct Props {
        KeyRef key{};
        FocusManager* manager = nullptr;
        WidgetRef child{};
    };
    explicit FocusManagerScope(Props p)
        : InheritedWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    const WidgetRef& childWidget() const override { return props.child; }
    bool updateShouldNotify(const InheritedWidget& old) const override;
    static FocusManager* maybeOf(BuildContext& context);
};

// Makes its subtree focusable: a node (its own unless given one) attached under the nearest Focus above, so that
// key events the inner nodes leave reach it. A text field takes focus and keys by putting one around itself.
class Focus : public StatefulWidget {
public:
    struct Props {
        KeyRef key{};
        std::shared_ptr<FocusNode> focusNode{};
        bool autofocus = false;
        std::function<bool(const KeyEvent&)> onKeyEvent{};
        std::function<void(bool)> onFocusChange{};
        // Draws a ring around the child while the node holds the focus itself, so a keyboard user sees where it is.
        bool showIndicator = false;
        BorderRadius indicatorRadius = BorderRadius::circular(4);
        WidgetRef child{};
    };
    explicit Focus(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    std::unique_ptr<State> createState() const override;
    // The node of the nearest Focus above `context`, or null.
    static FocusNode* of(BuildContext& context);
};

// The ring a focused control shows: a dark blue band with a white one inside it. The two stand 16:1 apart, so one
// of them stands at least 3:1 from whatever colour lies next to the ring (a blue bar, a blue button's own fill, a
// white page, a black one).
inline constexpr Color kFocusIndicatorColor{0xFF0D1B3E};
inline constexpr Color kFocusIndicatorHaloColor{0xFFFFFFFF};
inline constexpr double kFocusIndicatorWidth = 2;
inline constexpr double kFocusIndicatorHaloWidth = 1;

// Paints its child and, while shown, the focus ring inside its edges.
class RenderFocusIndicator : public RenderProxyBox {
public:
    void set(bool shown, BorderRadius radius);
    bool shown() const { return shown_; }
    void paint(PaintingContext& context, Offset offset) override;

private:
    bool shown_ = false;
    BorderRadius radius_{};
};

// Keeps the stops inside together in Tab's reading order: they are gone through, in their own reading order, at
// the place of the group's box. A control of several stops puts one around itself, so that Tab finishes it before
// it goes to what stands beside it: the start and end fields of a date range, one above the other, come before the
// button beside the range, which would otherwise share a row with the start field and come between the two.
// With `oneStop`, Tab visits the group once (at the stop that has or last had the focus) and the arrow keys move
// inside it: a calendar's days, which a keyboard user would otherwise Tab through one by one.
class RenderFocusTraversalGroup : public RenderProxyBox {
public:
    bool oneStop = false;
};
struct FocusTraversalGroupProps {
    KeyRef key{};
    bool oneStop = false;
    WidgetRef child{};
};
class FocusTraversalGroup
    : public PropsWidget<SingleChildBoxWidget<RenderFocusTraversalGroup>, FocusTraversalGroupProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

// A control that takes the focus and answers Enter and Space as a tap: what a plain tap detector puts around its
// child so that a keyboard user can reach and use it.
struct TapFocusProps {
    KeyRef key{};
    std::function<void()> onActivate{};
    // How a TapTarget's detector takes part in hit tests: its whole box by default.
    HitTestBehavior behavior = HitTestBehavior::opaque;
    bool autofocus = false;
    BorderRadius indicatorRadius = BorderRadius::circular(4);
    WidgetRef child{};
};
class TapFocus : public PropsWidget<StatelessWidget, TapFocusProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
    // Enter, the keypad's Enter and Space pressed down.
    static bool isActivation(const KeyEvent& event);
};

// Keeps Tab traversal inside its subtree and remembers the node that had the focus there.
class FocusScope : public StatefulWidget {
public:
    struct Props {
        KeyRef key{};
        std::shared_ptr<FocusScopeNode> node{};
        bool autofocus = false;
        // Holds the focus and the keys while it is the newest modal scope (see FocusScopeNode::setModal).
        bool modal = false;
        std::function<bool(const KeyEvent&)> onKeyEvent{};
        std::function<void(bool)> onFocusChange{};
        WidgetRef child{};
    };
    explicit FocusScope(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    std::unique_ptr<State> createState() const override;
    // The nearest scope above `context`, or null.
    static FocusScopeNode* of(BuildContext& context);
};

// Hears the key events that reach its focus node without taking them: they go on to the nodes above.
struct KeyboardListenerProps {
    KeyRef key{};
    std::shared_ptr<FocusNode> focusNode{};
    bool autofocus = false;
    std::function<void(const KeyEvent&)> onKeyEvent{};
    WidgetRef child{};
};
class KeyboardListener : public PropsWidget<StatelessWidget, KeyboardListenerProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

} // namespace kit
