/*
 * Scrolls a text along one axis in endless or counted rounds. MarqueeState's ticker writes the
 * elapsed time into a shared model and notifies the painter, so a tick repaints without a rebuild.
 * The painter asks marqueePositionAt for the offset and draws copies of the text one period apart.
 * build lays the text out and stores the painter and period that ticks and paints read. The
 * position follows from the props, the period and the elapsed time alone, so late or skipped
 * frames add no drift.
 */
#include "kit/marquee/Marquee.h"

#include "kit/foundation/Listenable.h"
#include "kit/painting/Canvas.h"
#include "kit/text/TextPainter.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/Text.h"
#include "kit/widgets/TickerProvider.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

double marqueeSeconds(Duration d) {
    // A negative duration counts as zero, so the timing sums below never run backwards.
    return std::max(0.0, std::chrono::duration<double>(d).count());
}

double curveAt(const CurveRef& curve, double t) {
    return (curve ? curve : Curves::decelerate)->transform(std::clamp(t, 0.0, 1.0));
}

// What the painter needs between frames: the laid-out text and the time since the first frame.
struct MarqueeModel {
    MarqueeProps props;
    std::shared_ptr<TextPainter> painter;
    double period = 0;
    Duration elapsed{};
    ChangeNotifier ticks;
};

class MarqueePainter final : public CustomPainter {
public:
    MarqueePainter(std::shared_ptr<MarqueeModel> model, std::shared_ptr<Listenable> repaint)
        : CustomPainter(std::move(repaint))
        , model_(std::move(model)) {}

    void paint(Canvas& canvas, Size size) const override {
        const MarqueeModel& m = *model_;
        // Nothing is laid out until the first build.
        if (!m.painter) return;
        const bool horizontal = m.props.scrollAxis == Axis::horizontal;
        const double extent = horizontal ? size.width : size.height;
        const Rect bounds = Rect::fromLTWH(0, 0, size.width, size.height);
        const MarqueePosition at = marqueePositionAt(m.props, m.period, m.elapsed);
        const double startFade = std::clamp(m.props.fadingEdgeStartFraction, 0.0, 1.0);
        const double endFade = std::clamp(m.props.fadingEdgeEndFraction, 0.0, 1.0);
        const bool fade = (startFade > 0 || endFade > 0) && (at.scrolling || !m.props.showFadingOnlyWhenScrolling);

        canvas.save();
        canvas.clipRect(bounds);
        // The fade at the end multiplies what is already drawn by the gradient's alpha. The layer
        // limits that to the text, so the background behind it keeps its pixels.
        if (fade) canvas.saveLayer(bounds, Paint{});
        const double base = m.props.startPadding - at.offset;
        auto drawAt = [&](double along) { m.painter->paint(canvas, horizontal ? Offset(along, 0) : Offset(0, along)); };
        // A zero period can be neither divided by nor stepped along, so the text is drawn once.
        if (m.period <= 0) {
            drawAt(base);
        } else {
            // The first copy that reaches into view, then every period until past the end.
            double along = base - std::ceil(base / m.period) * m.period;
            // The start lies above -period and at most at 0. With period 240, a base of 30 starts
            // at -210, so the tail of the copy before fills the gap, and a base of -70 stays -70.
            // The guard bounds the work when the period is tiny.
            for (int guard = 0; along < extent && guard < 10000; along += m.period, ++guard)
                drawAt(along);
        }
        if (fade) {
            // Fractions of 0.1 and 0.1 give 0, 0.1, 0.9, 1. When the fades overlap, as with 0.7
            // and 0.6, the third stop is held at 0.7 so that the stops never decrease.
            const std::vector<double> stops{0, startFade, std::max(startFade, 1 - endFade), 1};
            canvas.drawRect(
                bounds,
                Paint{.blendMode = BlendMode::dstIn,
                      .shader = makeGradient<LinearGradient>(
                          {.begin = horizontal ? Alignment::centerLeft() : Alignment::topCenter(),
                           .end = horizontal ? Alignment::centerRight() : Alignment::bottomCenter(),
                           .colors = {Color(0x00000000), Color(0xFF000000), Color(0xFF000000), Color(0x00000000)},
                           .stops = stops})});
            canvas.restore();
        }
        canvas.restore();
    }
    // Old and new painters share one model that changes in place, so comparing them would show no
    // difference.
    bool shouldRepaint(const CustomPainter&) const override { return true; }

private:
    std::shared_ptr<MarqueeModel> model_;
};

class MarqueeState final : public SingleTickerProviderStateMixin<Marquee> {
public:
    void initState() override {
        model_->props = widget().props;
        ticker_ = createTicker([this](Duration elapsed) {
            model_->elapsed = elapsed;
            model_->ticks.notifyListeners();
            const auto& rounds = model_->props.numberOfRounds;
            // Once the rounds are done the position is offset 0 and not scrolling, so the repaint
            // just notified leaves the text at its start.
            if (rounds && marqueePositionAt(model_->props, model_->period, elapsed).roundsDone >= *rounds)
                ticker_->stop();
        });
        ticker_->start();
    }
    void didUpdateWidget(const StatefulWidget& old) override {
        SingleTickerProviderStateMixin<Marquee>::didUpdateWidget(old);
        model_->props = widget().props;
        // A marquee that has finished its rounds starts over, start delay included, on any widget
        // update; one still running keeps its elapsed time under the new props.
        if (!ticker_->isActive()) {
            model_->elapsed = {};
            ticker_->start();
        }
    }
    void dispose() override {
        ticker_.reset();
        SingleTickerProviderStateMixin<Marquee>::dispose();
    }

    WidgetRef build(BuildContext& context) override {
        const MarqueeProps& p = widget().props;
        const TextStyle style = DefaultTextStyle::of(context).style.merge(p.style);
        auto painter = std::make_shared<TextPainter>(TextPainter::Props{
            .text = InlineSpan(TextSpan{.text = p.text, .style = style}), .textDirection = p.textDirection});
        painter->layout();
        const bool horizontal = p.scrollAxis == Axis::horizontal;
        const Size text = painter->size();
        model_->painter = painter;
        // A text 200 wide with a blank space of 40 repeats every 240.
        model_->period = (horizontal ? text.width : text.height) + std::max(0.0, p.blankSpace);
        auto model = model_;
        // This pointer aims at ticks but shares ownership of the whole model, so the notifier
        // lives as long as a painter listens to it.
        auto repaint = std::shared_ptr<Listenable>(model_, &model_->ticks);
        WidgetRef line = make<LayoutBuilder>(
            {.builder = [model, repaint, text, horizontal](BuildContext&, const BoxConstraints& c) -> WidgetRef {
                // Without a bound along the axis the line takes the text's own length, since a
                // paint size must be finite.
                const double along = horizontal ? (std::isfinite(c.maxWidth) ? c.maxWidth : text.width)
                                                : (std::isfinite(c.maxHeight) ? c.maxHeight : text.height);
                const Size size = horizontal ? Size(along, text.height) : Size(text.width, along);
                return make<CustomPaint>({.size = size, .painter = std::make_shared<MarqueePainter>(model, repaint)});
            }});
        std::optional<Alignment> align;
        switch (p.crossAxisAlignment) {
        case CrossAxisAlignment::start:
            align = horizontal ? Alignment::topCenter() : Alignment::centerLeft();
            break;
        case CrossAxisAlignment::end:
            align = horizontal ? Alignment::bottomCenter() : Alignment::centerRight();
            break;
        case CrossAxisAlignment::center:
            align = Alignment::center();
            break;
        default:
            break;
        }
        // Only the cross size is fixed; the length along the axis is left to the parent's
        // constraints, which the LayoutBuilder reads.
        WidgetRef sized = make<SizedBox>({.width = horizontal ? std::nullopt : std::optional(text.width),
                                          .height = horizontal ? std::optional(text.height) : std::nullopt,
                                          .child = line});
        return align ? make<Align>({.alignment = *align, .child = sized}) : sized;
    }

private:
    std::shared_ptr<MarqueeModel> model_ = std::make_shared<MarqueeModel>();
    std::unique_ptr<Ticker> ticker_;
};

} // namespace

std::unique_ptr<State> Marquee::createState() const {
    return std::make_unique<MarqueeState>();
}

MarqueePosition marqueePositionAt(const MarqueeProps& p, double period, Duration elapsed) {
    const double speed = std::abs(p.velocity);
    // A line that cannot move rests where it starts.
    if (!(speed > 0) || !std::isfinite(speed) || !(period > 0)) return {};
    const double t = marqueeSeconds(elapsed) - marqueeSeconds(p.startAfter);
    if (t < 0) return {};
    const double a = marqueeSeconds(p.accelerationDuration);
    const double d = marqueeSeconds(p.decelerationDuration);
    const double pause = marqueeSeconds(p.pauseAfterRound);
    // The speed-up and slow-down phases cover half the distance the full speed would; when together they
    // exceed a cycle they share it.
    double da = speed * a / 2, dd = speed * d / 2;
    // At speed 100 with 1 s for each phase, both cover 50. A period of 60 scales them by 0.6 to 30
    // each and leaves no full-speed part; the phases still last 1 s each.
    if (da + dd > period) {
        const double f = period / (da + dd);
        da *= f;
        dd *= f;
    }
    const double linear = std::max(0.0, period - da - dd);
    const double l = linear / speed;
    const double cycle = a + l + d;
    const double total = cycle + pause;
    if (!(total > 0)) return {};
    // Capped before the cast, so a huge quotient still fits an int.
    const int round = int(std::min(std::floor(t / total), 1e9));
    if (p.numberOfRounds && round >= *p.numberOfRounds) return {0, false, *p.numberOfRounds};
    const double u = t - round * total;
    double off = 0;
    bool moving = true;
    // At speed 100, period 240 and 1 s phases, the full-speed part covers 140 in 1.4 s, so u = 2
    // gives 50 + 100 = 150. A phase of zero length fails its test, so its division by zero is not
    // reached.
    if (u < a) {
        off = da * curveAt(p.accelerationCurve, u / a);
    } else if (u < a + l) {
        off = da + speed * (u - a);
    } else if (u < cycle) {
        const double q = (u - a - l) / d;
        // The slow-down plays its curve backwards: q = 0 adds nothing and q = 1 adds all of dd,
        // which completes the period.
        off = da + linear + dd * (1 - curveAt(p.decelerationCurve, 1 - q));
    } else {
        // The pause rests at offset 0, which looks the same as a full period because the copies
        // repeat, so the text does not jump.
        moving = false;
    }
    return {p.velocity < 0 ? -off : off, moving, round};
}

} // namespace kit
