#pragma once
// The arrow bubble: a pop-over with a light background, a soft shadow and an arrow that points at a target view.
#include "kit/popup/AttachedLayout.h"
#include "kit/rendering/RenderProxyBox.h"

#include <functional>
#include <optional>

// One candidate of the arrow-tip search: a point of the bubble's edge and how far its slope to the target is off.
struct PointAndSlope {
    kit::Offset point{};
    double deviation = 0;
    QString text() const;
};

struct ArrowBubbleOptions {
    kit::Color backgroundColor{0xFFD4EAF4};
    bool enableSafeArea = true;
    QString groupKey = QStringLiteral("ArrowBubble");
    double horizontalOffset = 0;
    double verticalOffset = 0;
    std::function<void()> onClose{};
    // Top-centre when unset.
    std::optional<kit::PreferDirection> preferDirection{};
};

class Bubble {
public:
    using CloseFunc = std::function<void()>;
    using ContentBuilder = std::function<kit::WidgetRef(const CloseFunc& close)>;

    // Shows the bubble next to the view of `context`, its arrow on that view's centre. A context without a laid-out
    // box shows nothing and tells so.
    static CloseFunc showArrowBubble(ContentBuilder builder, kit::BuildContext& context,
                                     ArrowBubbleOptions options = {});
    // `point` turned about `pivot` by `degrees`, clockwise on the screen.
    static kit::Offset pointRotate(kit::Offset point, kit::Offset pivot, double degrees);
    // The slope from a to b; the plain rise where the run is 0.
    static double getLineSlope(kit::Offset a, kit::Offset b);
};

// The bubble's view: the painted body and arrow under its content.
struct ArrowBubbleProps {
    kit::KeyRef key{};
    // In the bubble's own coordinates; the origin draws no arrow.
    kit::Offset target{};
    kit::Color backgroundColor{0xFFD4EAF4};
    kit::WidgetRef child{};
};
class ArrowBubble : public kit::PropsWidget<kit::StatelessWidget, ArrowBubbleProps> {
public:
    using PropsWidget::PropsWidget;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};

class ArrowBubblePainter : public kit::CustomPainter {
public:
    ArrowBubblePainter(kit::Offset target, kit::Color backgroundColor)
        : target(target)
        , backgroundColor(backgroundColor) {}
    void paint(kit::Canvas& canvas, kit::Size size) const override;
    bool shouldRepaint(const kit::CustomPainter& old) const override;
    // Where the line from the target to the centre of a box of `size` leaves that box, on the side facing the target.
    static kit::Offset getPoint(kit::Offset target, kit::Size size);

    const kit::Offset target;
    const kit::Color backgroundColor;
};
