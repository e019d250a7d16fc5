/*
 * Draws the ring and bar indicators and runs the animation they share. Both widgets create the
 * same state template, which reads their common settings through the runOf overloads and draws
 * through the buildIndicator overloads. An animated state keeps a start and a target, mixes them
 * by the controller's value and rebuilds whenever the controller reports a change; a state without
 * a controller draws the widget's percent directly. A percent outside 0 to 1 is shown as an empty
 * box and logged.
 */
#include "component/middleWidget/PercentIndicatorM.h"

#include "kit/animation/AnimationController.h"
#include "kit/material/Toggles.h"
#include "kit/rendering/RenderCustomLayout.h"
#include "kit/scroll/Slivers.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/TickerProvider.h"
#include "norm/TqNorm.h"

#include <cmath>
#include <numbers>

using namespace Qt::Literals::StringLiterals;
using namespace kit;

// Both ends are accepted, and NaN is refused because neither comparison holds for it. Callers take
// an empty string as acceptance, so the message must never be empty.
QString percent_indicator::refusal(double percent) {
    if (percent >= 0.0 && percent <= 1.0) return {};
    return u"Percent value must be a double between 0.0 and 1.0, but it's "_s + QString::number(percent);
}

namespace {

const PercentRun& runOf(const CircularPercentIndicatorM& w) {
    return w.props.run;
}
const PercentRun& runOf(const LinearPercentIndicatorM& w) {
    return w.props.run;
}
// Lets the shared state ask whether something other than the percent calls for a new run: a
// changed start angle does for the ring, while the bar has no such setting.
bool restartsFor(const CircularPercentIndicatorM& now, const CircularPercentIndicatorM& before) {
    return now.props.startAngle != before.props.startAngle;
}
bool restartsFor(const LinearPercentIndicatorM&, const LinearPercentIndicatorM&) {
    return false;
}

// Places the one child "rider" where `place` says, from the box's size and the child's own.
class RiderLayout final : public MultiChildLayoutDelegate {
public:
    explicit RiderLayout(std::function<Offset(Size box, Size rider)> place)
        : place_(std::move(place)) {}
    void performLayout(Size size) const override {
        if (!hasChild(u"rider"_s)) return;
        // Layout comes before placement because the rider's own size goes into its position; loose
        // constraints let it be smaller than the box.
        const Size rider = layoutChild(u"rider"_s, BoxConstraints::loose(size));
        positionChild(u"rider"_s, place_(size, rider));
    }
    // Two place functions cannot be compared, so a new delegate always counts as changed.
    bool shouldRelayout(const MultiChildLayoutDelegate&) const override { return true; }

private:
    std::function<Offset(Size, Size)> place_;
};

WidgetRef riderOver(WidgetRef rider, std::function<Offset(Size, Size)> place) {
    return make<CustomMultiChildLayout>({.delegate = std::make_shared<RiderLayout>(std::move(place)),
                                         .children = {make<LayoutId>({.id = u"rider"_s, .child = std::move(rider)})}});
}

WidgetRef buildRing(const CircularPercentIndicatorMProps& p, double value) {
    const double side = 2 * p.radius;
    // Signed radians: a value of 0.25 gives pi / 2, a quarter turn clockwise, and reverse turns
    // the same amount the other way.
    const double sweep = value * 2 * std::numbers::pi * (p.reverse ? -1 : 1);
    // The painter holds copies of the props and the sweep, since it paints after this function has
    // returned.
    auto painter = std::make_shared<FunctionPainter>([p, sweep](Canvas& c, Size s) {
        const Offset centre{s.width / 2, s.height / 2};
        // A stroke is centred on its path, so the path moves in by half the line width: radius 60
        // and width 5 give 57.5, and the outer edge lands on 60. The background circle uses the
        // same path, so a wider background reaches past the radius.
        const double r = p.radius - p.lineWidth / 2;
        const Rect oval = Rect::fromLTRB(centre.dx - r, centre.dy - r, centre.dx + r, centre.dy + r);
        const double backWidth = p.backgroundWidth < 0 ? p.lineWidth : p.backgroundWidth;
        c.drawCircle(centre, r,
                     Paint{.color = p.backgroundColor, .style = PaintingStyle::stroke, .strokeWidth = backWidth});
        // Arc angles count from the right-hand side, hence the quarter turn back that puts a start
        // angle of 0 at the top; 90 degrees cancel it and begin at the right.
        if (sweep != 0)
            c.drawArc(oval, -std::numbers::pi / 2 + p.startAngle * std::numbers::pi / 180, sweep, false,
                      Paint{.color = p.progressColor, .style = PaintingStyle::stroke, .strokeWidth = p.lineWidth});
    });
    WidgetList layers{make<CustomPaint>({.size = Size{side, side}, .painter = painter})};
    if (p.center) layers.push_back(Positioned::fill(make<Center>({.child = p.center})));
    // The ring shows its rider only when the run is animated, while the bar shows it either way.
    if (p.run.animation && p.run.widgetIndicator) {
        const double lineWidth = p.lineWidth;
        layers.push_back(Positioned::fill(
            Transform::rotate(sweep, riderOver(p.run.widgetIndicator, [lineWidth](Size box, Size rider) {
                                  // The rider is centred on the line at the top of the ring, and
                                  // the rotation then carries the whole layer round by the sweep.
                                  // With line width 5 and a rider 11 high, its top is 2.5 - 5.5 =
                                  // -3, outside the box, which is why the stack must not clip.
                                  return Offset{(box.width - rider.width) / 2, lineWidth / 2 - rider.height / 2};
                              }))));
    }
    WidgetList column;
    if (p.header) column.push_back(p.header);
    column.push_back(make<SizedBox>(
        {.width = side, .height = side, .child = make<Stack>({.clipBehavior = Clip::none, .children = layers})}));
    if (p.footer) column.push_back(p.footer);
    return make<ColoredBox>({.color = p.fillColor,
                             .child = make<Column>({.mainAxisAlignment = MainAxisAlignment::center,
                                                    .mainAxisSize = MainAxisSize::min,
                                                    .children = std::move(column)})});
}

WidgetRef buildBar(const LinearPercentIndicatorMProps& p, double value) {
    const bool rtl = p.isRTL;
    auto painter = std::make_shared<FunctionPainter>([p, value, rtl](Canvas& c, Size s) {
        c.drawRect(Rect::fromLTWH(0, 0, s.width, s.height), Paint{.color = p.backgroundColor});
        const double filled = s.width * value;
        // Right to left, the filled part hangs on the right edge: a bar 200 wide at 0.25 paints
        // from 150 to 200.
        c.drawRect(rtl ? Rect::fromLTWH(s.width - filled, 0, filled, s.height) : Rect::fromLTWH(0, 0, filled, s.height),
                   Paint{.color = p.progressColor});
    });
    WidgetList layers{Positioned::fill(make<CustomPaint>({.painter = painter}))};
    if (p.center) layers.push_back(Positioned::fill(make<Center>({.child = p.center})));
    if (p.run.widgetIndicator)
        layers.push_back(Positioned::fill(riderOver(p.run.widgetIndicator, [value, rtl](Size bar, Size rider) {
            // The rider starts a third of its width before the progress point and stands on the
            // bar's middle line. Bar 300, value 0.5 and rider 30 give 150 - 10 = 140; right to
            // left mirrors that to 300 - 140 - 30 = 130.
            const double along = bar.width * value - rider.width / 3;
            return Offset{rtl ? bar.width - along - rider.width : along, bar.height / 2 - rider.height};
        })));
    WidgetRef bar = make<Container>(
        {.width = p.width,
         .height = p.lineHeight,
         .padding = p.padding,
         .child = make<Stack>({.fit = StackFit::expand, .clipBehavior = Clip::none, .children = std::move(layers)})});
    // Wrapped outermost, so that the Expanded is a direct child of the row built below.
    if (!p.width) bar = make<Expanded>({.child = bar});
    WidgetList row;
    if (p.leading) row.push_back(p.leading);
    row.push_back(bar);
    if (p.trailing) row.push_back(p.trailing);
    return make<ColoredBox>(
        {.color = p.fillColor, .child = make<Row>({.mainAxisAlignment = p.alignment, .children = std::move(row)})});
}

WidgetRef buildIndicator(const CircularPercentIndicatorM& w, double value) {
    return buildRing(w.props, value);
}
WidgetRef buildIndicator(const LinearPercentIndicatorM& w, double value) {
    return buildBar(w.props, value);
}

// The animation both indicators share. An indicator first shown without animation never animates; one first shown
// with it runs to each new value and keeps its run across rebuilds.
template <class W> class PercentIndicatorState final : public SingleTickerProviderStateMixin<W> {
public:
    void initState() override {
        const PercentRun& run = runOf(this->widget());
        if (!run.animation) return;
        controller_ = AnimationController::create(*this, {.duration = millis(run.animationDuration)});
        controller_->addListener([this] { this->setState(); });
        controller_->addStatusListener([this](AnimationStatus s) {
            if (s == AnimationStatus::completed) completed();
        });
        // The first run starts from 0 even with animateFromLastPercent, as there is no earlier
        // percent yet.
        start(0.0, run.percent);
    }

    void didUpdateWidget(const StatefulWidget& oldWidget) override {
        if (!controller_) return;
        const W& before = static_cast<const W&>(oldWidget);
        const PercentRun& was = runOf(before);
        const PercentRun& run = runOf(this->widget());
        if (was.animation && !run.animation) controller_->stop();
        // Going from 0.3 to 0.8 runs from 0.3 with animateFromLastPercent, else from 0. The start
        // is the previous target, not the fraction drawn at that moment, so an interrupted run
        // jumps to its old target first.
        if (was.percent != run.percent || restartsFor(this->widget(), before)) {
            // A refused value was never shown: a run from it starts at the nearest end.
            start(run.animateFromLastPercent ? std::clamp(was.percent, 0.0, 1.0) : 0.0, run.percent);
        }
    }

    void dispose() override {
        if (controller_) controller_->dispose();
        SingleTickerProviderStateMixin<W>::dispose();
    }

    WidgetRef build(BuildContext& context) override {
        const PercentRun& run = runOf(this->widget());
        // The handle is made once and reused across rebuilds; switching the setting off releases
        // it.
        if (!run.addAutomaticKeepAlive)
            keepAlive_.reset();
        else if (!keepAlive_)
            keepAlive_ = AutomaticKeepAlive::keep(context);
        const QString refused = percent_indicator::refusal(run.percent);
        if (!refused.isEmpty()) {
            // Logged once per refused value, not at every frame.
            if (refused != lastRefusal_) TqNorm::printLog(base::Value(refused), logColor::red);
            lastRefusal_ = refused;
            return SizedBox::shrink();
        }
        // An accepted percent clears the memory, so the same refused value is logged again if it
        // comes back.
        lastRefusal_.clear();
        // A run from 0.2 to 0.6 shows 0.4 when the controller stands at 0.5.
        const double value = controller_ ? from_ + (to_ - from_) * controller_->value() : run.percent;
        return buildIndicator(this->widget(), std::clamp(value, 0.0, 1.0));
    }

private:
    // A negative duration becomes zero.
    static Duration millis(std::int64_t ms) { return std::chrono::milliseconds(std::max<std::int64_t>(0, ms)); }

    void start(double from, double to) {
        from_ = from;
        to_ = to;
        // Needs a controller, which both callers make sure of. A refused target halts the run in
        // progress, since build() shows an empty box for it.
        if (!percent_indicator::refusal(to).isEmpty()) {
            controller_->stop();
            return;
        }
        // Read anew for each run, so a changed duration applies from the next start, not to the
        // run under way.
        controller_->setDuration(millis(runOf(this->widget()).animationDuration));
        controller_->forward(0.0);
    }

    void completed() {
        const PercentRun& run = runOf(this->widget());
        if (run.onAnimationEnd) run.onAnimationEnd();
        // The end callback has already run by now. Only a run that reached the full 1.0 repeats,
        // and it then covers 0 to 1 even if it began at 0.4; a run to 0.7 stays there.
        if (run.restartAnimation && to_ >= 1.0) {
            from_ = 0.0;
            to_ = 1.0;
            controller_->repeat(0.0, 1.0);
        }
    }

    // Null for an indicator first shown without animation, and tested as the mark of that.
    std::shared_ptr<AnimationController> controller_{};
    double from_ = 0;
    double to_ = 0;
    std::shared_ptr<AutomaticKeepAlive::Handle> keepAlive_{};
    QString lastRefusal_{};
};

} // namespace

std::unique_ptr<State> CircularPercentIndicatorM::createState() const {
    return std::make_unique<PercentIndicatorState<CircularPercentIndicatorM>>();
}

std::unique_ptr<State> LinearPercentIndicatorM::createState() const {
    return std::make_unique<PercentIndicatorState<LinearPercentIndicatorM>>();
}
