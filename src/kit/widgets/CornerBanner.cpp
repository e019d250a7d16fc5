/*
 * Paints a short message on a coloured ribbon laid at 45 degrees across one corner of a child. The
 * widget turns the reading-direction corner into a physical one, hands it to a painter that draws
 * in front of the child, and clips the result to the child's bounds. The painter moves and rotates
 * the canvas to the ribbon's centre, so that both the bar and its text are drawn around the
 * origin.
 */
#include "kit/widgets/CornerBanner.h"

#include "kit/painting/Canvas.h"
#include "kit/rendering/RenderProxyBox.h"
#include "kit/text/TextPainter.h"
#include "kit/widgets/Basic.h"

#include <cmath>
#include <numbers>

namespace kit {

namespace {

// Distance of the ribbon's centre line from the corner, along the diagonal, and the ribbon's size.
constexpr double kRibbonDistance = 32;
constexpr double kRibbonHeight = 12;
constexpr double kRibbonLength = 120;

class CornerBannerPainter final : public CustomPainter {
public:
    CornerBannerPainter(QString message, BannerLocation corner, Color color, TextStyle style)
        : message_(std::move(message))
        , corner_(corner)
        , color_(color)
        , style_(std::move(style)) {}

    void paint(Canvas& canvas, Size size) const override {
        const bool right = corner_ == BannerLocation::topEnd || corner_ == BannerLocation::bottomEnd;
        const bool bottom = corner_ == BannerLocation::bottomStart || corner_ == BannerLocation::bottomEnd;
        // The distance is measured along the diagonal, so each axis gets 32 / 1.414, about 22.6.
        // On a child 100 wide, a top right ribbon is centred at about (77.4, 22.6).
        const double step = kRibbonDistance / std::numbers::sqrt2;
        const Offset centre{right ? size.width - step : step, bottom ? size.height - step : step};
        // The ribbon runs across the diagonal that points into the child.
        const double angle = (right == bottom ? -1 : 1) * std::numbers::pi / 4;
        canvas.save();
        canvas.translate(centre.dx, centre.dy);
        canvas.rotate(angle);
        Paint paint;
        paint.color = color_;
        canvas.drawRect(Rect::fromCenter({0, 0}, kRibbonLength, kRibbonHeight), paint);
        TextPainter text(
            {.text = InlineSpan{TextSpan{.text = message_, .style = style_}}, .textAlign = TextAlign::center});
        // Width and height are known only after layout, and the offset below needs both to centre
        // the text on the origin.
        text.layout();
        text.paint(canvas, {-text.width() / 2, -text.height() / 2});
        canvas.restore();
    }
    bool shouldRepaint(const CustomPainter& old) const override {
        const auto* o = dynamic_cast<const CornerBannerPainter*>(&old);
        return !o || o->message_ != message_ || o->corner_ != corner_ || !(o->color_ == color_) ||
               !(o->style_ == style_);
    }

private:
    QString message_;
    BannerLocation corner_;
    Color color_;
    TextStyle style_;
};

// Right to left swaps start and end and keeps top and bottom: topStart becomes topEnd, which the
// painter treats as the right side.
BannerLocation physicalCorner(BannerLocation location, TextDirection direction) {
    if (direction == TextDirection::ltr) return location;
    switch (location) {
    case BannerLocation::topStart:
        return BannerLocation::topEnd;
    case BannerLocation::topEnd:
        return BannerLocation::topStart;
    case BannerLocation::bottomStart:
        return BannerLocation::bottomEnd;
    case BannerLocation::bottomEnd:
        return BannerLocation::bottomStart;
    }
    return location;
}

} // namespace

WidgetRef CornerBanner::build(BuildContext& context) const {
    const TextDirection direction = props.textDirection.value_or(Directionality::of(context));
    // The location is named by reading direction; the painter works in physical corners.
    const BannerLocation corner = physicalCorner(props.location, direction);
    // The ribbon is longer than the corner it crosses: 32 from the corner its centre line is 64
    // long between the two edges, so a length of 120 sticks out 28 at either end. The clip cuts
    // those ends off.
    return make<ClipRect>({.child = make<CustomPaint>({.foregroundPainter = std::make_shared<const CornerBannerPainter>(
                                                           props.message, corner, props.color, props.textStyle),
                                                       .child = props.child})});
}

} // namespace kit
