/*
 * Draws an endless ripple from a repeating animation. The state holds the controller; when the
 * animation changes, the builder passes its value, through the curve if there is one, to a new
 * painter, which works out the discs from that progress and the size it is given.
 */
#include "norm/WaterRipple.h"

#include "kit/animation/AnimationController.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Transitions.h"

#include <cmath>

using namespace kit;

namespace {

class WaterRippleState : public StateOf<WaterRipple> {
public:
    void initState() override {
        controller_ = AnimationController::create(*context().scheduler(), {.duration = widget().props.duration});
        controller_->repeat();
    }
    void dispose() override { controller_->dispose(); }
    WidgetRef build(BuildContext&) override {
        const auto& p = widget().props;
        auto controller = controller_;
        return make<AnimatedBuilder>(
            {.animation = controller, .builder = [controller, p](BuildContext&, const WidgetRef&) {
                 const double t = p.curve ? p.curve->transform(controller->value()) : controller->value();
                 return make<CustomPaint>({.painter = std::make_shared<const WaterRipplePainter>(t, p.count, p.color),
                                           .child = make<SizedBox>({.width = kInfinity, .height = kInfinity})});
             }});
    }

private:
    std::shared_ptr<AnimationController> controller_{};
};

} // namespace

std::unique_ptr<State> WaterRipple::createState() const {
    return std::make_unique<WaterRippleState>();
}

std::vector<WaterRipplePainter::Disc> WaterRipplePainter::discs(double progress, int count, Size size) {
    const double r = std::min(size.width, size.height) / 2;
    std::vector<Disc> out;
    // The largest disc is also the faintest; painted first, it stays beneath the smaller, more
    // opaque ones. A count of 0 still gives one disc.
    for (int i = count; i >= 0; --i) {
        // At progress 1 disc i reaches the place disc i + 1 had at 0, so a restart from 0
        // continues the picture. With count 3, progress 0.5 and r 50, disc 3 gets f 0.875, radius
        // 43.75 and alpha 32, disc 0 gets 0.125, 6.25 and 223.
        const double f = (i + progress) / (count + 1);
        out.push_back({r * f, int(std::lround(255 * (1 - f)))});
    }
    return out;
}

void WaterRipplePainter::paint(Canvas& canvas, Size size) const {
    const Offset centre{size.width / 2, size.height / 2};
    for (const Disc& d : discs(progress, count, size))
        canvas.drawCircle(centre, d.radius, {.color = color.withAlpha(d.alpha)});
}

bool WaterRipplePainter::shouldRepaint(const CustomPainter& old) const {
    const auto* o = dynamic_cast<const WaterRipplePainter*>(&old);
    return !o || o->progress != progress || o->color != color;
}
