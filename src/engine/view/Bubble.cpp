/*
 * Shows a pop-over through the toast service and works out where its arrow goes. showArrowBubble
 * measures the target view once, in window coordinates, and hands the centre to BubbleContent,
 * whose state converts it to the bubble's own coordinates once the bubble has a size.
 * ArrowBubblePainter then looks for the arrow tip on the edge of its box and fills body and arrow
 * as one shape. Before the first layout the target is left at the origin, which the painter draws
 * as a body without an arrow, so the arrow appears on a later build.
 */
#include "engine/view/Bubble.h"

#include "engine/VarnToast.h"
#include "kit/popup/ToastService.h"
#include "kit/widgets/Transitions.h"

#include <cmath>
#include <numbers>

using namespace Qt::Literals::StringLiterals;
using namespace kit;

namespace {

constexpr std::uint32_t kBubbleDefaultColor = 0xFFD4EAF4;

// The best point of one edge, walked one pixel at a time from its start.
PointAndSlope bestOnBubbleEdge(Offset target, double slope, Offset start, Offset step, double length) {
    // The start is the first candidate, so an edge of any length yields a point. With length 50
    // the loop tries offsets 1 to 49, and the strict comparison keeps the earliest of equal
    // candidates.
    PointAndSlope best{start, std::abs(Bubble::getLineSlope(target, start) - slope)};
    for (int i = 1; i < length; ++i) {
        const Offset q = start + step * i;
        const double deviation = std::abs(Bubble::getLineSlope(target, q) - slope);
        if (deviation < best.deviation) best = {q, deviation};
    }
    return best;
}

// Distance with the coordinate differences cut to whole numbers.
double bubbleTipDistance(Offset a, Offset b) {
    const double dx = std::trunc(std::abs(a.dx - b.dx)), dy = std::trunc(std::abs(a.dy - b.dy));
    return std::sqrt(dx * dx + dy * dy);
}

std::array<PointAndSlope, 2> sortedBubblePair(PointAndSlope a, PointAndSlope b) {
    if (b.deviation < a.deviation) return {b, a};
    return {a, b};
}

RRect bubbleBody(Size size) {
    // The gap around the body is the arrow's room: in a box of 100 by 50 the body runs from (9, 9)
    // to (90, 40), while the tip may lie on the box's edge. The margin of 10 in ArrowBubble::build
    // has to change together with these numbers, or the content no longer sits inside the body.
    return RRect::fromRectAndRadius(Rect::fromLTRB(9, 9, size.width - 10, size.height - 10), Radius::circular(4));
}

// Rebuilds until it has been laid out once, then points the arrow at the target from its own coordinates.
class BubbleContent : public StatefulWidget {
public:
    BubbleContent(Offset globalTarget, Color color, WidgetRef child)
        : globalTarget(globalTarget)
        , color(color)
        , child(std::move(child)) {}
    const Offset globalTarget;
    const Color color;
    const WidgetRef child;
    std::unique_ptr<State> createState() const override;
};

class BubbleContentState : public StateOf<BubbleContent> {
public:
    WidgetRef build(BuildContext& context) override {
        const auto& w = widget();
        auto* box = dynamic_cast<RenderBox*>(context.findRenderObject());
        Offset target{};
        // The first build comes before layout, when there is no size to convert with. Each build
        // that still finds none starts the timer for another. The callback uses this object, so it
        // must not fire after the state is gone.
        if (box && box->hasSize())
            target = box->globalToLocal(w.globalTarget);
        else
            retry_ = base::currentClock().singleShot(std::chrono::milliseconds(1), [this] { setState(); });
        return make<ArrowBubble>({.target = target, .backgroundColor = w.color, .child = w.child});
    }

private:
    base::ScopedTimer retry_{};
};

std::unique_ptr<State> BubbleContent::createState() const {
    return std::make_unique<BubbleContentState>();
}

} // namespace

QString PointAndSlope::text() const {
    return u'[' + QString::number(deviation) + u",Offset("_s + QString::number(point.dx, 'f', 1) + u", "_s +
           QString::number(point.dy, 'f', 1) + u")]"_s;
}

Offset Bubble::pointRotate(Offset point, Offset pivot, double degrees) {
    const double r = degrees * std::numbers::pi / 180;
    const double dx = point.dx - pivot.dx, dy = point.dy - pivot.dy;
    return {pivot.dx + dx * std::cos(r) - dy * std::sin(r), pivot.dy + dx * std::sin(r) + dy * std::cos(r)};
}

double Bubble::getLineSlope(Offset a, Offset b) {
    // Swapping a and b changes nothing except where the run is 0, when it flips the sign. The tip
    // search therefore passes the target first every time.
    return b.dx != a.dx ? (b.dy - a.dy) / (b.dx - a.dx) : b.dy - a.dy;
}

Offset ArrowBubblePainter::getPoint(Offset target, Size size) {
    const double w = size.width, h = size.height;
    const double k = Bubble::getLineSlope(target, {w / 2, h / 2});
    const auto vertical = sortedBubblePair(bestOnBubbleEdge(target, k, {0, 0}, {0, 1}, h),
                                           bestOnBubbleEdge(target, k, {w - 1, 0}, {0, 1}, h));
    const auto horizontal = sortedBubblePair(bestOnBubbleEdge(target, k, {0, 0}, {1, 0}, w),
                                             bestOnBubbleEdge(target, k, {0, h - 1}, {1, 0}, w));
    // A slope can't tell the near edge from the far one, so distance decides within the pair. For
    // a box of 100 by 50 and a target at (50, 100), k is 25 - 100 = -75. The top edge is off by 25
    // at (50, 0), the bottom by 24 at (50, 49), and the sides by more than 70. The horizontal pair
    // wins, and distances of 100 and 51 give (50, 49).
    const auto& chosen = vertical[0].deviation < horizontal[0].deviation ? vertical : horizontal;
    return bubbleTipDistance(chosen[0].point, target) < bubbleTipDistance(chosen[1].point, target) ? chosen[0].point
                                                                                                   : chosen[1].point;
}

void ArrowBubblePainter::paint(Canvas& canvas, Size size) const {
    const RRect body = bubbleBody(size);
    Path bodyPath;
    bodyPath.addRRect(body);
    canvas.drawShadow(bodyPath, Colors::black, 1, false);
    const Paint fill{.color = backgroundColor, .style = PaintingStyle::fill, .isAntiAlias = true};
    if (target == Offset{}) {
        canvas.drawPath(bodyPath, fill);
        return;
    }
    const Offset tip = getPoint(target, size);
    const Offset centre{size.width / 2, size.height / 2};
    // Swings the centre about the tip, from 15 degrees down to 1, until it lands inside the body,
    // so the arrow's base is hidden there. If no angle fits, the result is 0 and that half of the
    // arrow collapses onto the line from tip to centre.
    auto widest = [&](double sign) {
        for (int a = 15; a > 0; --a)
            if (body.contains(Bubble::pointRotate(centre, tip, sign * a))) return double(a);
        return 0.0;
    };
    const double a = widest(1), b = widest(-1);
    Path arrow;
    arrow.moveTo(centre.dx, centre.dy);
    const Offset left = Bubble::pointRotate(centre, tip, a), right = Bubble::pointRotate(centre, tip, -b);
    arrow.lineTo(left.dx, left.dy);
    arrow.lineTo(tip.dx, tip.dy);
    arrow.lineTo(right.dx, right.dy);
    arrow.close();
    canvas.drawShadow(arrow, Colors::black, 1, false);
    // Filling the union once keeps a translucent colour even; separate fills would blend twice
    // where arrow and body overlap. The arrow's shadow has to be drawn before this, so that the
    // fill covers the part falling on the body.
    canvas.drawPath(Path::combine(PathOperation::union_, bodyPath, arrow), fill);
}

bool ArrowBubblePainter::shouldRepaint(const CustomPainter& old) const {
    const auto* o = dynamic_cast<const ArrowBubblePainter*>(&old);
    return !o || o->target != target || o->backgroundColor != backgroundColor;
}

WidgetRef ArrowBubble::build(BuildContext&) const {
    return make<CustomPaint>(
        {.painter = std::make_shared<const ArrowBubblePainter>(props.target, props.backgroundColor),
         .child =
             make<Container>({.margin = EdgeInsets::all(10), .padding = EdgeInsets::all(3), .child = props.child})});
}

Bubble::CloseFunc Bubble::showArrowBubble(ContentBuilder builder, BuildContext& context, ArrowBubbleOptions o) {
    const Color color = o.backgroundColor.alpha() == 0 ? Color(kBubbleDefaultColor) : o.backgroundColor;
    auto* box = dynamic_cast<RenderBox*>(context.findRenderObject());
    if (!box || !box->hasSize()) {
        VarnToast::showError(u"context.findRenderObject() return result must be RenderBox class"_s);
        return [] {};
    }
    const Rect target = Rect::fromOffsetSize(box->localToGlobal({}), box->size());
    const Offset centre = target.center();
    const AttachedPosition::Props place{.target = target,
                                        .preferDirection = o.preferDirection.value_or(PreferDirection::topCenter),
                                        .verticalOffset = o.verticalOffset,
                                        .horizontalOffset = o.horizontalOffset,
                                        .enableSafeArea = o.enableSafeArea};
    return ToastService::instance().showAnimated(
        {.contentBuilder =
             [builder, centre, color](const CloseFunc& close) {
                 return std::make_shared<const BubbleContent>(centre, color,
                                                              builder ? builder(close) : SizedBox::shrink());
             },
         .wrapper =
             [place](const std::shared_ptr<AnimationController>& controller, const CloseFunc& close,
                     const WidgetRef& content) {
                 // The captured place is const inside this lambda, so every call sets the child on
                 // its own copy.
                 AttachedPosition::Props p = place;
                 p.child = make<FadeTransition>({.opacity = controller, .child = content});
                 return VarnToast::closeWhenKeyboardOpens(close, make<AttachedPosition>(std::move(p)));
             },
         .animationDuration = std::chrono::milliseconds(350),
         .passThrough = true,
         .closeOnTapOutside = true,
         .closeOnRouteChange = true,
         .keepClearOfKeyboard = false,
         .groupKey = o.groupKey,
         .onlyOne = false,
         .onClose = o.onClose});
}
