/*
 * Animates and paints a progress bar and a progress ring, and lays a badge over the corner of a
 * widget. Both indicators share one state class: sync() runs or stops its controller, each tick
 * asks for a rebuild, and build() hands the current phase to the painter that createState() chose.
 * The painters keep no state of their own and ignore the phase once a value is set. Badge is
 * stateless and independent of this, a Stack of the child with a label or a dot positioned on it.
 */
#include "kit/material/Progress.h"

#include "kit/animation/AnimationController.h"
#include "kit/material/Toggles.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"
#include "kit/widgets/TickerProvider.h"

namespace kit {

namespace {

using std::chrono::milliseconds;

// Runs a repeating controller while the indicator has no value; paints through `paint` with the phase in [0, 1).
// Its ticker follows the TickerMode above it: a ring under a covering page stops.
template <class W> class ProgressState : public SingleTickerProviderStateMixin<W> {
public:
    using Painter = void (*)(Canvas&, Size, const ProgressProps&, Color fg, Color bg, double phase);
    ProgressState(Size preferred, milliseconds period, Painter painter)
        : preferred_(preferred)
        , period_(period)
        , painter_(painter) {}

    void initState() override {
        controller_ = AnimationController::create(*this, {.duration = period_});
        controller_->addListener([this] { this->setState(); });
        // Comes last because sync() asks the controller whether it is ticking.
        sync();
    }
    void didUpdateWidget(const StatefulWidget&) override { sync(); }
    void dispose() override {
        // The controller was created with this object as its ticker provider, so it goes before
        // the base class shuts down.
        controller_->dispose();
        SingleTickerProviderStateMixin<W>::dispose();
    }
    WidgetRef build(BuildContext& context) override {
        const ThemeData& theme = Theme::of(context);
        // A copy, because the painter below captures it and may run after this widget has been
        // replaced.
        const ProgressProps p = this->widget().props;
        const Color fg = p.color.value_or(theme.colorScheme.primary);
        const Color bg = p.backgroundColor.value_or(fg.withOpacity(0.24));
        const double phase = controller_->value();
        Painter painter = painter_;
        Size size = preferred_;
        // The height is fixed while the width has only a lower bound: the bar, with a preferred
        // width of 0, has no minimum width of its own.
        if (p.minHeight) size.height = *p.minHeight;
        return make<ConstrainedBox>({
            .constraints = BoxConstraints{size.width, kInfinity, size.height, size.height},
            .child = make<CustomPaint>(
                {.painter = std::make_shared<FunctionPainter>(
                     [p, fg, bg, phase, painter](Canvas& c, Size s) { painter(c, s, p, fg, bg, phase); })}),
        });
    }

private:
    void sync() {
        if (!this->widget().props.value) {
            // Widget updates come through here as well, so a controller that is already ticking is
            // left to finish its cycle.
            if (!controller_->isTicking()) controller_->repeat();
        } else {
            controller_->stop();
        }
    }
    Size preferred_{};
    milliseconds period_{};
    Painter painter_{};
    std::shared_ptr<AnimationController> controller_{};
};

void paintBar(Canvas& c, Size s, const ProgressProps& p, Color fg, Color bg, double phase) {
    c.drawRect(Rect::fromOffsetSize({}, s), Paint{.color = bg});
    if (p.value) {
        c.drawRect(Rect::fromLTWH(0, 0, s.width * std::clamp(*p.value, 0.0, 1.0), s.height), Paint{.color = fg});
        return;
    }
    // Two segments that chase each other across the track.
    for (double shift : {0.0, 0.5}) {
        // The second segment is half a period away from the first: at phase 0.75 it stands at
        // 1.25, which wraps to 0.25.
        const double t = std::fmod(phase + shift, 1.0);
        // The stretched range hides the wrap. At t = 0 head is -0.2 and tail -0.4, both clamped to
        // 0; at t = 1 they are 1.2 and 1.0, both clamped to 1. Either way the segment has no width
        // when it jumps back.
        const double head = Curves::fastOutSlowIn->transform(t) * 1.4 - 0.2;
        const double tail = Curves::easeIn->transform(t) * 1.4 - 0.4;
        const double l = std::clamp(tail, 0.0, 1.0) * s.width, r = std::clamp(head, 0.0, 1.0) * s.width;
        if (r > l) c.drawRect(Rect::fromLTRB(l, 0, r, s.height), Paint{.color = fg});
    }
}

void paintRing(Canvas& c, Size s, const ProgressProps& p, Color fg, Color bg, double phase) {
    const double w = p.strokeWidth;
    // Half the stroke falls outside the oval, so a 36 wide box with a stroke of 4 gets an oval 32
    // wide and nothing spills over.
    const Rect oval = Rect::fromOffsetSize({}, s).deflate(w / 2);
    const Paint stroke{.color = fg, .style = PaintingStyle::stroke, .strokeWidth = w, .strokeCap = StrokeCap::square};
    if (p.backgroundColor)
        c.drawArc(oval, 0, 2 * M_PI, false, Paint{.color = bg, .style = PaintingStyle::stroke, .strokeWidth = w});
    const double top = -M_PI / 2;
    if (p.value) {
        c.drawArc(oval, top, 2 * M_PI * std::clamp(*p.value, 0.0, 1.0), false, stroke);
        return;
    }
    // The arc grows from 0.1 of the circle at phase 0 to 0.75 at phase 0.5 and shrinks back. Its
    // start makes exactly two turns per period, so phase 1 meets phase 0 without a jump.
    const double sweep = 0.1 + 0.65 * (0.5 - std::abs(phase - 0.5)) * 2;
    c.drawArc(oval, top + phase * 4 * M_PI, sweep * 2 * M_PI, false, stroke);
}

} // namespace

std::unique_ptr<State> LinearProgressIndicator::createState() const {
    return std::make_unique<ProgressState<LinearProgressIndicator>>(Size{0, 4}, milliseconds(1800), &paintBar);
}

std::unique_ptr<State> CircularProgressIndicator::createState() const {
    return std::make_unique<ProgressState<CircularProgressIndicator>>(Size{36, 36}, milliseconds(1333 * 2), &paintRing);
}

WidgetRef Badge::build(BuildContext& context) const {
    const ThemeData& theme = Theme::of(context);
    if (!props.isLabelVisible) return props.child ? props.child : SizedBox::shrink();
    const Color bg = props.backgroundColor.value_or(theme.colorScheme.error);
    WidgetRef badge{};
    if (props.label) {
        const TextStyle style = theme.textTheme.labelSmall.merge(
            TextStyle{.color = props.textColor.value_or(theme.colorScheme.onError), .fontSize = 11});
        // The minimum width equals the height, so a short label gives a circle and a longer one a
        // pill.
        badge = make<Container>({
            .constraints = BoxConstraints{props.largeSize, kInfinity, props.largeSize, props.largeSize},
            .padding = props.padding.value_or(EdgeInsets::symmetric(4, 0)),
            .alignment = Alignment::center(),
            .decoration =
                Decoration{BoxDecoration{.color = bg, .borderRadius = BorderRadius::circular(props.largeSize / 2)}},
            .child = make<DefaultTextStyle>({.style = style, .maxLines = 1, .child = props.label}),
        });
    } else {
        badge = make<Container>({.width = props.smallSize,
                                 .height = props.smallSize,
                                 .decoration = Decoration{BoxDecoration{.color = bg, .shape = BoxShape::circle}}});
    }
    // With the default size of 16 a label is pushed out by 8 on both axes; a dot stays inside the
    // corner. A positive dx lowers `right`, which moves the badge to the right.
    const double lift = props.label ? props.largeSize / 2 : 0;
    return make<Stack>({
        .clipBehavior = Clip::none,
        .children = {props.child ? props.child : SizedBox::shrink(),
                     make<Positioned>(
                         {.top = -lift + props.offset.dy, .right = -lift - props.offset.dx, .child = badge})},
    });
}

} // namespace kit
