/*
 * Places and paints the data labels afresh on every paint. For each point of a visible series the
 * painter works out text and place, stores them in the point's extras, then draws the label if it
 * is in range and collides with none. Rectangles already drawn gather in the chart state's
 * renderDatalabelRegions, which the automatic placement of bar labels reads too, so drawing order
 * decides which label wins. The widget's state fades the layer in.
 */
#include "charts/chart/chart_series/DataLabels.h"

#include "charts/chart/axis/ChartAxisPanel.h"
#include "charts/chart/chart_series/CartesianSeriesRenderer.h"
#include "charts/chart/chart_series/ChartSeriesCollection.h"
#include "charts/chart/utils/RepaintTickerState.h"
#include "charts/common/utils/ChartText.h"
#include "kit/animation/AnimationController.h"
#include "kit/animation/Curves.h"
#include "kit/painting/Canvas.h"
#include "kit/widgets/Basic.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace charts {

namespace {

constexpr double kLabelPadding = 5;

// Scales the alpha byte and keeps the colour bits: alpha 0x80 at opacity 0.5 gives 128 * 0.5 = 64,
// or 0x40. Clamping the opacity keeps the result within one byte.
kit::Color fade(kit::Color c, double opacity) {
    const int alpha = static_cast<int>(std::lround(((c.value >> 24) & 0xFF) * std::clamp(opacity, 0.0, 1.0)));
    return kit::Color((c.value & 0x00FFFFFF) | (static_cast<std::uint32_t>(alpha) << 24));
}

double round2(double v) {
    return QString::number(v, 'f', 2).toDouble();
}

kit::Rect labelRect(ChartLocation p, kit::Size size, bool useSeriesColor) {
    const kit::Rect r = kit::Rect::fromCenter({p.x, p.y}, size.width, size.height);
    return useSeriesColor ? r.inflate(DataLabelSettings::margin) : r;
}

kit::RRect rectToRrect(const kit::Rect& r) {
    return kit::RRect::fromRectAndRadius(r, kit::Radius::circular(DataLabelSettings::borderRadius));
}

// Returns the label's centre along the value direction, with `a` as the bar's value end. For an
// upright bar with a = 50, height 100 and text 14 high, c is 7 + 5 + 5 = 17: outer gives 29, top
// 71, middle 100 and bottom 133. `flipped` mirrors the signs for bars that grow the other way;
// auto_ returns `a` unchanged.
double rectPosition(double a, const kit::Rect& rect, bool flipped, ChartDataLabelAlignment alignment, kit::Size text,
                    bool transposed) {
    const double c = (transposed ? text.width : text.height) / 2 + kLabelPadding + kLabelPadding;
    const double h = rect.height(), w = rect.width();
    switch (alignment) {
    case ChartDataLabelAlignment::bottom:
        return transposed ? (flipped ? a + w - c : a - w + c) : (flipped ? a - h + c : a + h - c);
    case ChartDataLabelAlignment::middle:
        return transposed ? (flipped ? a + w / 2 : a - w / 2) : (flipped ? a - h / 2 : a + h / 2);
    case ChartDataLabelAlignment::outer:
        return transposed ? (flipped ? a - c - 4 : a + c + 4) : (flipped ? a + c + 4 : a - c - 4);
    case ChartDataLabelAlignment::top:
        return transposed ? (flipped ? a + c + 4 : a - c - 4) : (flipped ? a - c - 4 : a + c + 4);
    case ChartDataLabelAlignment::auto_:
        break;
    }
    return a;
}

// Tries outer, top, bottom and middle in turn and keeps the first place that is not rejected; when
// all four are, the middle one stands. The first rejection already marks the label as inside the
// bar, which labelTextColor later uses to choose its base colour.
double rectActualPosition(double a, CartesianChartPoint& point, bool flipped, kit::Size text, ChartLocation p,
                          bool transposed, const KuCartesianChart& chart, bool useSeriesColor) {
    const kit::Rect& clip = chart.chartAxis->seriesClipRect;
    double pos = a;
    for (ChartDataLabelAlignment alignment : {ChartDataLabelAlignment::outer, ChartDataLabelAlignment::top,
                                              ChartDataLabelAlignment::bottom, ChartDataLabelAlignment::middle}) {
        pos = rectPosition(a, *point.region, flipped, alignment, text, transposed);
        const kit::Rect r =
            labelRect(transposed ? ChartLocation{pos, p.y} : ChartLocation{p.x, pos}, text, useSeriesColor);
        const bool rejected =
            transposed ? (r.left < 0 || r.right > clip.right)
                       : (r.top < 0 || r.top > clip.height() || isCollide(r, chart.chartState->renderDatalabelRegions));
        if (!rejected) break;
        point.editExtras().labelInsideSegment = true;
    }
    return pos;
}

double pathPosition(double y, ChartDataLabelAlignment alignment, kit::Size text, const CartesianSeriesRenderer& r,
                    size_t index) {
    constexpr double half = 4;
    // Auto becomes top or bottom here, so the switch never sees it. With text 14 high the centre
    // then moves 4 + 7 + 10 = 21 away from the point.
    if (alignment == ChartDataLabelAlignment::auto_)
        alignment = getActualPathDataLabelAlignment(r, index, r.yAxis && r.yAxis->isInversed);
    switch (alignment) {
    case ChartDataLabelAlignment::outer:
    case ChartDataLabelAlignment::top:
        return y - half - text.height / 2 - kLabelPadding - kLabelPadding;
    case ChartDataLabelAlignment::bottom:
        return y + half + text.height / 2 + kLabelPadding + kLabelPadding;
    default:
        return y;
    }
}

} // namespace

// Weighs the channels by perceived brightness and ignores alpha: pure red gives 76 and so white,
// pure yellow 226 and so black. Exactly 128 counts as bright.
kit::Color getSaturationColor(kit::Color c) {
    const int red = (c.value >> 16) & 0xFF, green = (c.value >> 8) & 0xFF, blue = c.value & 0xFF;
    const long brightness = std::lround((299.0 * red + 587.0 * green + 114.0 * blue) / 1000);
    return brightness < 128 ? kit::Color(0xFFFFFFFF) : kit::Color(0xFF000000);
}

bool isCollide(const kit::Rect& r, const std::vector<kit::Rect>& rects) {
    return std::any_of(rects.begin(), rects.end(), [&r](const kit::Rect& o) { return r.overlaps(o); });
}

QString getLabelText(std::optional<Num> value, const CartesianSeriesRenderer& renderer) {
    if (!value) return u"null"_s;
    Num v = *value;
    const QString text = v.textForm();
    // Text without a decimal point is kept as it is; the rest is rounded to six decimals.
    // 0.12345678 becomes 0.123457, and 5.0, whose fraction is all zeros, becomes the integer 5.
    const qsizetype dot = text.indexOf(u'.');
    if (dot >= 0) {
        const double x = QString::number(v.toDouble(), 'f', 6).toDouble();
        const QString fraction = text.mid(dot + 1);
        const bool zeros = fraction.size() <= 6 && fraction.count(u'0') == fraction.size();
        v = zeros ? Num(static_cast<std::int64_t>(std::llround(x))) : Num(x);
    }
    const auto* numeric = dynamic_cast<const NumericAxis*>(renderer.yAxis.get());
    if (numeric && !numeric->labelFormat.isEmpty()) {
        QString out = numeric->labelFormat;
        return out.replace(u"{value}"_s, v.textForm());
    }
    return v.textForm();
}

ChartDataLabelAlignment getActualPathDataLabelAlignment(const CartesianSeriesRenderer& r, size_t i, bool inversed) {
    const PointList& points = *r.dataPoints;
    const size_t n = points.size();
    const auto y = [&points](size_t k) { return points[k].yValue ? points[k].yValue->toDouble() : 0.0; };
    if (i + 1 >= n) return ChartDataLabelAlignment::top;
    const double v = y(i);
    if (i == 0) {
        const double w = y(1);
        if (v > w) return ChartDataLabelAlignment::top;
        if (v < w) return inversed ? ChartDataLabelAlignment::top : ChartDataLabelAlignment::bottom;
        return ChartDataLabelAlignment::bottom;
    }
    const double previous = y(i - 1), next = y(i + 1);
    const double d = (next - previous) / 2;
    // The straight line through both neighbours, read at i, which comes to their mean. For values
    // 2, 9, 4 at i = 1, d is 1 and m is 1 + (4 - 2) = 3; 9 lies above it, so the label goes on
    // top, or to the bottom on an inversed axis.
    const double m = d * static_cast<double>(i) + (next - d * static_cast<double>(i + 1));
    if (!inversed) return m < v ? ChartDataLabelAlignment::top : ChartDataLabelAlignment::bottom;
    return m < v ? ChartDataLabelAlignment::bottom : ChartDataLabelAlignment::top;
}

kit::Rect validateRect(const kit::Rect& r, const kit::Rect& clip) {
    const double w = r.width(), h = r.height();
    double left = r.left < clip.left ? clip.left : r.left;
    double top = round2(r.top) < clip.top ? clip.top : r.top;
    // With a clip from 0 to 100, a label 30 wide at 85 overflows by 15 and moves to 70. The shift
    // can carry a wide label past the left edge, hence the second left check below.
    if (round2(left) + w > clip.right) left -= round2(left) + w - clip.right;
    if (round2(top) + h > clip.bottom) top -= round2(top) + h - clip.bottom;
    if (left < clip.left) left = clip.left;
    return kit::Rect::fromLTWH(left, top, w, h);
}

void calculateDataLabelPosition(CartesianSeriesRenderer& renderer, CartesianChartPoint& point, size_t index,
                                const KuCartesianChart& chart) {
    const DataLabelSettings& settings = renderer.series->dataLabelSettings;
    const kit::Rect clip = calculatePlotOffset(chart.chartAxis->seriesClipRect, {0, 0});
    // Text already stored on the point is used again, so later paints do not format the value
    // anew.
    const std::optional<QString>& known = point.extras().label;
    const QString text = known ? *known : getLabelText(point.yValue, renderer);
    const kit::TextStyle style = DataLabelSettings::textStyle();
    // Leaving before editExtras spares points without a label the allocation of extras.
    if (!point.isVisible || point.isGap || !point.location) return;
    if (point.y.isNum() && point.y.num() == Num(0) && !settings.showZeroValue) return;
    ChartLocation p = *point.location;
    PointExtras& label = point.editExtras();
    label.label = text;
    if (text.isEmpty()) return;
    const kit::Size size = measureText(text, style);
    if (renderer.isBar() && point.region) {
        bool flipped = renderer.yAxis && renderer.yAxis->isInversed;
        // A negative value on an inversed axis flips twice and so is placed like a positive one on
        // a normal axis.
        if (point.yValue && *point.yValue < Num(0)) flipped = !flipped;
        const bool transposed = chart.transposed;
        double& a = transposed ? p.x : p.y;
        a = settings.labelAlignment == ChartDataLabelAlignment::auto_
                ? rectActualPosition(a, point, flipped, size, p, transposed, chart, settings.useSeriesColor)
                : rectPosition(a, *point.region, flipped, settings.labelAlignment, size, transposed);
    } else {
        p.y = pathPosition(p.y, settings.labelAlignment, size, renderer, index);
    }
    const kit::Rect r = validateRect(labelRect(p, size, settings.useSeriesColor), clip);
    // labelLocation is the top left corner of the text, derived from the clamped rectangle so that
    // text and region move together: text 40 wide centred at 100 starts at 80.
    if (!settings.useSeriesColor) {
        label.labelLocation =
            ChartLocation{r.left + r.width() / 2 - size.width / 2, r.top + r.height() / 2 - size.height / 2};
        label.dataLabelRegion =
            kit::Rect::fromLTWH(label.labelLocation->x, label.labelLocation->y, size.width, size.height);
        return;
    }
    const kit::Rect middle = r;
    label.labelLocation = ChartLocation{middle.center().dx - size.width / 2, middle.center().dy - size.height / 2};
    label.dataLabelRegion =
        kit::Rect::fromLTWH(label.labelLocation->x, label.labelLocation->y, size.width, size.height);
    label.labelFillRect = rectToRrect(middle);
}

namespace {

// Both ends count as inside. A missing value or range counts as outside, so a point without an
// axis range gets no label drawn.
bool withIn(std::optional<Num> value, const std::optional<VisibleRange>& range) {
    return value && range && *value <= range->maximum && *value >= range->minimum;
}

// Contrasts the text with what lies behind it: the series colour for a background or a label
// inside its bar, otherwise the theme, where a light one gives a white base and black text. Must
// run after calculateDataLabelPosition, which may set labelInsideSegment.
kit::Color labelTextColor(const CartesianChartPoint& point, const CartesianSeriesRenderer& r,
                          const KuCartesianChart& chart) {
    const DataLabelSettings& s = r.series->dataLabelSettings;
    const kit::Color themeBase = chart.chartState->chartTheme->brightness == kit::Brightness::light
                                     ? kit::Color(0xFFFFFFFF)
                                     : kit::Color(0xFF000000);
    kit::Color base = themeBase;
    if (s.useSeriesColor)
        base = r.seriesColor.value_or(themeBase);
    else if (r.isRectSeries == true) {
        const bool outside =
            !point.extras().labelInsideSegment &&
            (s.labelAlignment == ChartDataLabelAlignment::outer || s.labelAlignment == ChartDataLabelAlignment::auto_);
        if (!outside) base = r.seriesColor.value_or(themeBase);
    }
    return getSaturationColor(base);
}

class DataLabelPainter : public kit::CustomPainter {
public:
    DataLabelPainter(ChartRef chart, std::shared_ptr<kit::Animation<double>> animation,
                     std::shared_ptr<kit::Listenable> repaint)
        : CustomPainter(std::move(repaint))
        , chart_(std::move(chart))
        , animation_(std::move(animation)) {}

    void paint(kit::Canvas& canvas, kit::Size) const override {
        const KuCartesianChart& chart = *chart_;
        KuCartesianChartState& state = *chart.chartState;
        canvas.save();
        canvas.clipRect(chart.chartAxis->seriesClipRect);
        // Regions belong to one paint; leftovers would make a label collide with its own previous
        // place.
        state.renderDatalabelRegions.clear();
        const auto& controller = state.animationController;
        // On a first render no label is drawn until the chart's entry animation has completed;
        // later renders do not wait.
        const bool entryRunning =
            controller && controller->status() != kit::AnimationStatus::completed && state.initialRender;
        for (const RendererRef& r : chart.chartSeries->visibleSeriesRenderers) {
            if (!r->series->dataLabelSettings.isVisible || entryRunning) continue;
            if (r->needAnimateElements && controller && !(controller->value() > 0.85)) continue;
            if (r->visible != true) continue;
            for (size_t j = 0; j < r->dataPoints->size(); ++j) {
                CartesianChartPoint& point = (*r->dataPoints)[j];
                // Placing and drawing alternate point by point, because the regions drawn so far
                // steer the automatic placement of the next bar label.
                calculateDataLabelPosition(*r, point, j, chart);
                draw(canvas, *r, point);
            }
        }
        canvas.restore();
    }
    bool shouldRepaint(const kit::CustomPainter&) const override { return true; }

private:
    void draw(kit::Canvas& canvas, const CartesianSeriesRenderer& r, const CartesianChartPoint& point) const {
        const KuCartesianChart& chart = *chart_;
        KuCartesianChartState& state = *chart.chartState;
        const double o = animation_ ? animation_->value() : 1;
        const PointExtras& label = point.extras();
        if (!label.label || label.label->isEmpty() || !point.isVisible || point.isGap || !label.labelLocation ||
            !label.dataLabelRegion)
            return;
        if (!withIn(point.xValue, r.xAxis ? r.xAxis->visibleRange : std::nullopt) ||
            !withIn(point.yValue, r.yAxis ? r.yAxis->visibleRange : std::nullopt))
            return;
        const kit::Rect rect = label.labelFillRect ? label.labelFillRect->outerRect() : *label.dataLabelRegion;
        // The label drawn first keeps its place and a later one that collides is dropped. A
        // dropped label records no region, while one still fully transparent does, so the fade
        // itself does not change which labels win.
        if (isCollide(rect, state.renderDatalabelRegions)) return;
        kit::TextStyle style = DataLabelSettings::textStyle();
        style.color = fade(labelTextColor(point, r, chart), o);
        if (r.series->dataLabelSettings.useSeriesColor && label.labelFillRect)
            canvas.drawRRect(
                *label.labelFillRect,
                kit::Paint{.color = fade(r.seriesColor.value_or(kit::Color(0xFF000000)), std::max(o, 0.0))});
        drawText(canvas, *label.label, {label.labelLocation->x, label.labelLocation->y}, style, 0);
        state.renderDatalabelRegions.push_back(rect);
    }

    ChartRef chart_;
    std::shared_ptr<kit::Animation<double>> animation_;
};

// 1 - (1 - t)^2.
class LabelDecelerate final : public kit::Curve {
protected:
    double transformInternal(double t) const override { return 1 - (1 - t) * (1 - t); }
};

class DataLabelRendererState : public RepaintTickerState<DataLabelRenderer>, public DataLabelRendering {
public:
    void initState() override {
        RepaintTickerState::initState();
        animateCompleted_ = widget().props.animateCompleted;
    }
    void didUpdateWidget(const kit::StatefulWidget&) override { animateCompleted_ = widget().props.animateCompleted; }
    kit::WidgetRef build(kit::BuildContext&) override {
        const ChartRef& chart = widget().props.chart;
        KuCartesianChartState& state = *chart->chartState;
        state.dataLabelState = self_;
        // Must read initialRender before it is cleared below: the build that ends the first render
        // still fades for 500 ms, and later ones show their labels at once.
        controller->setDuration(state.initialRender ? std::chrono::milliseconds(500) : std::chrono::milliseconds(0));
        // The interval confines the fade to 50 to 400 ms of the 500. At 250 ms, t is 0.4 / 0.7 =
        // 0.57 and the opacity about 0.82.
        auto animation = std::make_shared<kit::CurvedAnimation>(
            controller, std::make_shared<const kit::Interval>(0.1, 0.8, std::make_shared<const LabelDecelerate>()));
        if (animateCompleted_) state.initialRender = false;
        controller->forward(0.0);
        return kit::make<kit::CustomPaint>(
            {.painter = std::make_shared<const DataLabelPainter>(chart, animation, repaintNotifier)});
    }
    // Works through a rebuild: with the flag set, the next build clears initialRender, which lifts
    // the painter's wait, and starts the fade.
    void render() override {
        setState([this] { animateCompleted_ = true; });
    }
    // The handle goes first, so the chart can no longer reach this state while it is torn down.
    void dispose() override {
        self_.reset();
        RepaintTickerState::dispose();
    }

private:
    bool animateCompleted_ = false;
    // The chart reaches this state through a weak handle, whichever of the two goes first.
    std::shared_ptr<DataLabelRendering*> self_ = std::make_shared<DataLabelRendering*>(this);
};

} // namespace

std::unique_ptr<kit::State> DataLabelRenderer::createState() const {
    return std::make_unique<DataLabelRendererState>();
}

} // namespace charts
