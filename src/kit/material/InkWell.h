#pragma once

// Ink reactions of material surfaces: a splash that spreads from the touch, a highlight while pressed, and
// hover and focus tints.

#include "base/Clock.h"
#include "kit/gestures/Recognizers.h"
#include "kit/material/Material.h"
#include "kit/rendering/MouseCursor.h"

namespace kit {

class AnimationController;
class FocusNode;

enum class BoxShapeHighlight { rectangle, circle };

// Paints tints and splashes clipped to an outline, under its child.
class RenderInkFeatures : public RenderProxyBox {
public:
    struct Splash {
        Offset center{};
        double radius = 0;
        Color color{};
    };
    struct Look {
        std::vector<Splash> splashes{};
        std::optional<Color> tint{}; // highlight, hover or focus, whichever shows
        BoxShapeHighlight highlightShape = BoxShapeHighlight::rectangle;
        double highlightRadius = 0;
        std::optional<BorderRadius> borderRadius{};
        std::optional<ShapeBorder> customBorder{};
        bool clipSplashes = true;
    };
    void setLook(Look look);
    const Look& look() const { return look_; }
    void paint(PaintingContext& context, Offset offset) override;

private:
    Path outline(const Rect& rect) const;
    Look look_{};
};

// Reacts to taps with ink. InkResponse draws an unclipped circular splash from the centre by default; InkWell
// a rectangular one clipped to its box.
struct InkResponseProps {
    KeyRef key{};
    std::optional<double> radius{};
    std::optional<BorderRadius> borderRadius{};
    std::optional<ShapeBorder> customBorder{};
    bool containedInkWell = false;
    BoxShapeHighlight highlightShape = BoxShapeHighlight::circle;
    std::optional<bool> centerSplash{}; // unset: centred when not contained
    std::optional<Color> focusColor{};
    std::optional<Color> hoverColor{};
    std::optional<Color> highlightColor{};
    std::optional<Color> splashColor{};
    std::optional<Color> overlayPressedColor{};
    bool enableFeedback = true;
    bool canRequestFocus = true;
    bool autofocus = false;
    // Leaves the well's tap out of the accessibility tree.
    bool excludeFromSemantics = false;
    // The click cursor while enabled when unset.
    std::optional<MouseCursor> mouseCursor{};
    std::function<void()> onTap{};
    std::function<void(const TapDownDetails&)> onTapDown{};
    std::function<void()> onTapCancel{};
    std::function<void()> onDoubleTap{};
    std::function<void()> onLongPress{};
    std::function<void(bool)> onHighlightChanged{};
    std::function<void(bool)> onHover{};
    std::function<void(bool)> onFocusChange{};
    WidgetRef child{};
};
class InkResponse : public PropsWidget<StatefulWidget, InkResponseProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
    bool enabled() const { return props.onTap || props.onTapDown || props.onDoubleTap || props.onLongPress; }
};

class InkWell : public StatelessWidget {
public:
    using Props = InkResponse::Props;
    explicit InkWell(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef build(BuildContext& context) const override;
};

// What an InkResponse shows now, for tests and for controls that mirror it.
class InkResponseState : public StateOf<InkResponse> {
public:
    ~InkResponseState() override;
    void initState() override;
    void dispose() override;
    WidgetRef build(BuildContext& context) override;

    size_t splashCount() const { return splashes_.size(); }
    // The radius of the newest splash, zero without one.
    double splashRadius() const;
    bool highlighted() const { return pressed_; }
    bool hovered() const { return hovered_; }
    bool focused() const { return focused_; }

private:
    struct ActiveSplash;
    void startSplash(Offset local);
    void confirmSplash();
    void cancelSplash();
    void dropFinished();
    void handleTap();
    // False when the callback it ran took this state away.
    bool setPressed(bool pressed);
    Size boxSize() const;
    // Calls a callback of the props from a copy; false when the callback took this state away (a callback may
    // replace the tree), and the caller must not touch it then.
    template <class... P, class... A> bool notify(const std::function<void(P...)>& callback, A&&... args);

    std::vector<std::shared_ptr<ActiveSplash>> splashes_{};
    std::shared_ptr<ActiveSplash> current_{};
    bool pressed_ = false;
    bool hovered_ = false;
    bool focused_ = false;
    bool longPressed_ = false;
    std::shared_ptr<FocusNode> focusNode_{};
    base::ScopedTimer longPressTimer_{};
    base::ScopedTimer doubleTapTimer_{};
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

// A decoration painted on the nearest material, so ink splashes of wells above it show over it.
struct InkProps {
    KeyRef key{};
    std::optional<double> width{};
    std::optional<double> height{};
    std::optional<EdgeInsets> padding{};
    std::optional<Color> color{};
    std::optional<BoxDecoration> decoration{};
    WidgetRef child{};
};
class Ink : public PropsWidget<StatelessWidget, InkProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

} // namespace kit
