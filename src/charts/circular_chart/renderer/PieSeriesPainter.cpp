/*
 * Paints the pie wedges, finds the wedge under a position and places the data labels. A paint goes
 * through the render points in order: renderPoint blends old and new angles for the animation,
 * getArcPath outlines the wedge and drawPath fills and strokes it. paintPieSeries also rebuilds
 * pointRegions, which getPointRegion reads, so a hit test answers for the latest paint. Labels are
 * a separate pass that needs the angles, radii and centres to be in place and gives earlier points
 * priority when labels would overlap.
 */
#include "charts/circular_chart/renderer/PieSeriesPainter.h"

#include "charts/chart/chart_series/DataLabels.h"
#include "charts/common/utils/ChartText.h"
#include "kit/painting/Canvas.h"

#include <cmath>
#include <numbers>

namespace charts {

namespace {

constexpr kit::Color transparent = kit::Color(0x00000000);

// Wedge ends are sums of fractions, hence the rounding. The end can also sit one turn higher:
// settings 270 and 90 give start 180 and end 0, yet the last wedge ends at 360.
bool coversEnd(double angle, const CircularSeriesRenderer& r) {
    const long rounded = std::lround(angle);
    return rounded == r.end || rounded == r.end + 360;
}

// The end angle of the nearest visible entry before `index`, or none.
std::optional<double> earlierVisibleEnd(const std::vector<ChartPoint>& points, size_t index) {
    for (size_t i = std::min(index, points.size()); i-- > 0;)
        if (points[i].isVisible) return points[i].endAngle;
    return std::nullopt;
}

std::optional<double> laterVisibleStart(const std::vector<ChartPoint>& points, size_t index) {
    for (size_t i = index + 1; i < points.size(); ++i)
        if (points[i].isVisible) return points[i].startAngle;
    return std::nullopt;
}

struct StyleOptions {
    std::optional<kit::Color> fill{};
    std::optional<kit::Color> strokeColor{};
    std::optional<double> opacity{};
    std::optional<double> strokeWidth{};
};

// None means that the series opacity stays in force. Once something is selected, the other wedges
// get the unselected opacity, so one tap changes the look of the whole pie.
std::optional<StyleOptions> selectPoint(const CircularSeriesRenderer& r, const CircularChartInteractionState* state,
                                        int pointIndex) {
    const auto& selection = r.series->props.selectionBehavior;
    if (!selection || !selection->enable || !state || state->selectionData.empty()) return std::nullopt;
    const bool selected =
        std::find(state->selectionData.begin(), state->selectionData.end(), pointIndex) != state->selectionData.end();
    return StyleOptions{.opacity = selected ? selection->selectedOpacity : selection->unselectedOpacity};
}

void drawPath(kit::Canvas& canvas, const StyleOptions& style, const kit::Path& path) {
    if (style.fill) {
        const kit::Color fill =
            style.fill->alpha() == 0 ? *style.fill : style.fill->withOpacity(style.opacity.value_or(1));
        canvas.drawPath(path, kit::Paint{.color = fill});
    }
    if (style.strokeColor && style.strokeWidth && *style.strokeWidth > 0)
        canvas.drawPath(path, kit::Paint{.color = *style.strokeColor,
                                         .style = kit::PaintingStyle::stroke,
                                         .strokeWidth = *style.strokeWidth});
}

void addArc(kit::Path& path, kit::Offset c, double radius, double from, double to) {
    const kit::Rect oval = kit::Rect::fromCircle(c, radius);
    // A full circle is added as two half turns, because an arc that ends on its own starting point
    // can collapse to nothing. From -π/2 to 3π/2 the split is at π/2; a reversed arc keeps its
    // direction, since both sweeps come out negative.
    if (std::abs(to - from) == 2 * std::numbers::pi) {
        const double m = (from + to) / 2;
        path.arcTo(oval, from, m - from, true);
        path.arcTo(oval, m, to - m, true);
    } else {
        path.arcTo(oval, from, to - from, true);
    }
}

} // namespace

// Gives the angles to draw at progress v, or none when the point is hidden both before and now.
// With an old point, v = 0 reproduces the old picture and v = 1 the new one; the branches differ
// in where a wedge that appears or goes has its zero-width end.
std::optional<DrawnAngles> renderPoint(const CircularSeriesRenderer& r, size_t index, const ChartPoint* old,
                                       double& runningAngle, double v,
                                       const std::vector<ChartPoint>* previousRenderPoints) {
    const ChartPoint& p = r.renderPoints[index];
    std::optional<DrawnAngles> drawn;
    if (!old) {
        // Without old points the pie unfolds: with sweeps of 90 and 270 from -90, half way the
        // wedges cover -90 to -45 and -45 to 90, the second starting where the first ended.
        if (p.isVisible) drawn = DrawnAngles{runningAngle, runningAngle + v * p.degree};
    } else if (old->isVisible && p.isVisible) {
        drawn = DrawnAngles{old->startAngle + (p.startAngle - old->startAngle) * v,
                            old->endAngle + (p.endAngle - old->endAngle) * v};
    } else if (p.isVisible) {
        // A wedge comes back: it grows out of the end of the visible wedge before it.
        double f = r.start;
        if (p.startAngle != r.start) {
            const std::vector<ChartPoint>& anchors = previousRenderPoints ? *previousRenderPoints : r.renderPoints;
            f = earlierVisibleEnd(anchors, index).value_or(r.start);
        }
        // Take halves -90 to 90 and 90 to 270, with a third wedge returning between them at 30 to
        // 150. It starts from 90 and half way covers 60 to 120, exactly the space its neighbours
        // have freed by then.
        drawn = DrawnAngles{f - (f - p.startAngle) * v, f + (p.endAngle - f) * v};
    } else if (old->isVisible) {
        const double s0 = old->startAngle, e0 = old->endAngle;
        if (std::lround(s0) == r.start && coversEnd(e0, r)) {
            // The wedge filled the whole sweep, so its end swings back to its start: -90 to 270
            // has become -90 to 90 half way.
            drawn = DrawnAngles{s0, e0 - (e0 - s0) * v};
        } else if (s0 == e0) {
            drawn = DrawnAngles{s0, s0};
        } else {
            // A wedge goes: it shrinks into the gap between its neighbours.
            const double w = s0 == r.start ? r.start : earlierVisibleEnd(r.renderPoints, index).value_or(r.start);
            const double f = coversEnd(e0, r) ? e0 : laterVisibleStart(r.renderPoints, index).value_or(e0);
            drawn = DrawnAngles{s0 - (s0 - w) * v, e0 - (e0 - f) * v};
        }
    }
    // Matters when there are more points than old ones: a point without an old entry starts at the
    // end drawn last.
    if (drawn) runningAngle = drawn->end;
    return drawn;
}

kit::Path getArcPath(double innerRadius, double outerRadius, kit::Offset c, double b, double e,
                     bool animationCompleted) {
    kit::Path path;
    if (animationCompleted) path.moveTo(c.dx + innerRadius * std::cos(b), c.dy + innerRadius * std::sin(b));
    path.lineTo(c.dx + outerRadius * std::cos(b), c.dy + outerRadius * std::sin(b));
    addArc(path, c, outerRadius, b, e);
    path.lineTo(c.dx + innerRadius * std::cos(e), c.dy + innerRadius * std::sin(e));
    addArc(path, c, innerRadius, e, b);
    path.lineTo(c.dx + outerRadius * std::cos(b), c.dy + outerRadius * std::sin(b));
    return path;
}

void paintPieSeries(kit::Canvas& canvas, const PiePaintInput& in) {
    CircularSeriesRenderer& r = *in.renderer;
    r.pointRegions.clear();
    if (!r.series) return;
    const double v = in.animationValue.value_or(1);
    const bool initialRender = in.state && in.state->initialRender;
    double running = r.start;
    for (size_t i = 0; i < r.renderPoints.size(); ++i) {
        ChartPoint& p = r.renderPoints[i];
        p.innerRadius = 0;
        const ChartPoint* old = in.oldPoints && i < in.oldPoints->size() ? &(*in.oldPoints)[i] : nullptr;
        const std::optional<DrawnAngles> drawn = renderPoint(r, i, old, running, v, in.previousRenderPoints);
        const double outer = initialRender ? v * p.outerRadius : p.outerRadius;
        // A hidden point gets no centre from the geometry pass, so a wedge on its way out shrinks
        // around its old centre, exploded or not.
        const kit::Offset center = p.center.value_or(old && old->center ? *old->center : r.center);
        // Regions use the final angles and full radius even while the wedge still moves, and carry
        // the render index that seriesPointExplosion and seriesPointSelection expect.
        if (p.isVisible)
            r.pointRegions.push_back({in.seriesIndex, int(i), p.startAngle, degreesToRadians(p.startAngle),
                                      degreesToRadians(p.endAngle), p.endAngle, center, p.innerRadius, p.outerRadius});
        if (!drawn) continue;
        // The outline waits for the end of the animation; a width of 0 makes drawPath skip the
        // stroke.
        StyleOptions style{.fill = p.fill.alpha() == 0 ? p.fill : p.fill.withOpacity(1.0),
                           .strokeColor = p.strokeColor,
                           .opacity = r.series->props.opacity,
                           .strokeWidth = in.animationCompleted ? p.strokeWidth : 0};
        if (auto selected = selectPoint(r, in.state, int(i))) style.opacity = selected->opacity;
        if (drawn->end - drawn->start > 0)
            drawPath(canvas, style,
                     getArcPath(p.innerRadius, outer, center, degreesToRadians(drawn->start),
                                degreesToRadians(drawn->end), in.animationCompleted));
    }
}

std::optional<Region> getPointRegion(kit::Offset position, const CircularSeriesRenderer& renderer) {
    constexpr double pi = std::numbers::pi;
    std::optional<Region> found;
    for (const Region& region : renderer.pointRegions) {
        const double dx = position.dx - region.center.dx, dy = position.dy - region.center.dy;
        // Turns the position into an angle clockwise from the top, between 0 and 2π: a point
        // straight to the left gives π, which becomes 3π/2.
        double a = std::fmod(std::atan2(dy, dx) + pi / 2, 2 * pi);
        if (a < 0) a += 2 * pi;
        double start, end;
        if (region.endAngle + 90 > 360 && region.startAngle + 90 > 360) {
            start = std::fmod(region.startAngle + 90, 360) * pi / 180;
            end = std::fmod(region.endAngle + 90, 360) * pi / 180;
        } else {
            start = region.startRadians + pi / 2;
            end = region.endRadians + pi / 2;
            // A wedge across the top needs the angle one turn higher: canvas 180 to 360 is 270 to
            // 450 from the top, so a position at 45 is tested as 405.
            if (region.endAngle + 90 > 360 && a <= start) a += 2 * pi;
        }
        if (start <= a && a <= end) {
            const double d = std::sqrt(dx * dx + dy * dy);
            // The search goes on after a match, so a position on the shared edge of two wedges
            // goes to the later one.
            if (d <= region.outerRadius && d >= region.innerRadius) found = region;
        }
    }
    return found;
}

// The colour is derived from what lies behind the text: the wedge for an inside label, the label's
// box when it has the series colour, and the theme's base colour otherwise.
kit::Color getCircularDataLabelColor(const ChartPoint& point, const DataLabelSettings& settings, bool darkTheme) {
    const kit::Color themeBase = darkTheme ? kit::Color(0xFF000000) : kit::Color(0xFFFFFFFF);
    if (point.renderPosition == ChartDataLabelPosition::inside && !point.labelShiftedOutside)
        return getSaturationColor(point.fill.value == 0 ? themeBase : point.fill);
    const kit::Color outer = settings.useSeriesColor ? point.fill : transparent;
    return getSaturationColor(outer.alpha() == 0 ? themeBase : outer);
}

namespace {

struct LabelPass {
    kit::Canvas& canvas;
    const CircularLabelInput& in;
    std::vector<kit::Rect> drawn{};

    void drawLabel(ChartPoint& p, const kit::Rect& rect, kit::Offset textAt, const QString& text,
                   const kit::TextStyle& style, const kit::Path* connector) {
        const DataLabelSettings& settings = in.renderer->series->props.dataLabelSettings;
        if (connector)
            canvas.drawPath(*connector, kit::Paint{.color = p.fill.withOpacity(in.opacity),
                                                   .style = kit::PaintingStyle::stroke,
                                                   .strokeWidth = 1});
        if (settings.useSeriesColor)
            canvas.drawRRect(
                kit::RRect::fromRectAndRadius(rect, kit::Radius::circular(DataLabelSettings::borderRadius)),
                kit::Paint{.color = p.fill.withOpacity(std::max(in.opacity, 0.0))});
        drawText(canvas, text, textAt, style);
        drawn.push_back(rect);
    }

    // With centre 100,100, radius 80 and a middle angle of 0, the connector leaves the rim at x
    // 180, bends at 188 and ends at 198, where the label box begins. On the left side the box ends
    // at the connector instead.
    void outside(ChartPoint& p, const QString& text, kit::Size size, const kit::TextStyle& style) {
        const DataLabelSettings& settings = in.renderer->series->props.dataLabelSettings;
        const kit::Offset center = p.center.value_or(in.renderer->center);
        const kit::Offset start = degreeToPoint(p.midAngle, p.outerRadius, center);
        const kit::Offset elbow = degreeToPoint(p.midAngle, p.outerRadius + p.outerRadius * 0.1, center);
        const bool right = p.dataLabelPosition == Position::right;
        const double endX = elbow.dx + (right ? 10 : -10);
        kit::Path connector;
        connector.moveTo(start.dx, start.dy);
        if (settings.connectorLineSettings.type == ConnectorType::curve) {
            connector.quadraticBezierTo(elbow.dx, elbow.dy, endX, elbow.dy);
        } else {
            connector.lineTo(elbow.dx, elbow.dy);
            connector.lineTo(endX, elbow.dy);
        }
        constexpr double m = DataLabelSettings::margin;
        const double left = right ? elbow.dx + 10 : elbow.dx - 10 - m - size.width - m;
        const kit::Rect rect =
            kit::Rect::fromLTWH(left, elbow.dy - size.height / 2 - m, size.width + 2 * m, size.height + 2 * m);
        p.labelRect = rect;
        const kit::Rect& area = in.chartAreaRect;
        // A box that touches the edge counts as outside. A label that fails here or collides is
        // dropped and not recorded, so its space stays free for later ones.
        const bool inside =
            rect.left > area.left && rect.top > area.top && rect.right < area.right && rect.bottom < area.bottom;
        if (!isCollide(rect, drawn) && inside)
            drawLabel(p, rect, {rect.left + m, rect.top + rect.height() / 2 - size.height / 2}, text, style,
                      &connector);
    }
};

} // namespace

void renderCircularDataLabels(kit::Canvas& canvas, const CircularLabelInput& in) {
    CircularSeriesRenderer& r = *in.renderer;
    if (!r.series) return;
    const PieSeries::Props& s = r.series->props;
    if (!s.dataLabelSettings.isVisible) return;
    LabelPass pass{canvas, in};
    for (ChartPoint& p : r.renderPoints) {
        if (!p.isVisible) continue;
        if (p.y && p.y->toDouble() == 0 && !s.dataLabelSettings.showZeroValue) continue;
        const QString text = p.text.value_or(QString());
        kit::TextStyle style = DataLabelSettings::textStyle();
        style.color = getCircularDataLabelColor(p, s.dataLabelSettings, in.darkTheme);
        if (text.isEmpty()) continue;
        const kit::Size size = measureText(text, style);
        if (s.dataLabelSettings.labelPosition == ChartDataLabelPosition::outside) {
            p.renderPosition = ChartDataLabelPosition::outside;
            pass.outside(p, text, size, style);
            continue;
        }
        const kit::Offset c =
            degreeToPoint(p.midAngle, (p.innerRadius + p.outerRadius) / 2, p.center.value_or(r.center));
        const kit::Offset textAt{c.dx - size.width / 2, c.dy - size.height / 2};
        const kit::Rect rect = kit::Rect::fromLTWH(textAt.dx - 2, textAt.dy - 2, size.width + 4, size.height + 4);
        const bool collides = isCollide(rect, pass.drawn);
        // Without smart labels, a label that collides is left undrawn. With them it moves outside,
        // where a second collision or the chart edge can still drop it.
        if (!s.enableSmartLabels || !collides) {
            p.renderPosition = ChartDataLabelPosition::inside;
            p.labelRect = rect;
            if (!collides) pass.drawLabel(p, rect, textAt, text, style, nullptr);
            continue;
        }
        p.labelShiftedOutside = true;
        p.renderPosition = ChartDataLabelPosition::outside;
        pass.outside(p, text, size, style);
    }
}

} // namespace charts
