/*
 * Turns a pie series' data and settings into points with angles, radii and centres, and updates
 * the explode and selection lists on taps. The passes build on one another: findVisibleSeries
 * fills dataPoints, processDataPoints settles empty values and copies the visible points into
 * renderPoints, and calculateAngleAndCenterPositions lays those out around the circle. The
 * explode, selection and toggle lists in the shared interaction state hold indexes into
 * renderPoints. The tap handlers change their lists and ask for a repaint without running the
 * passes again.
 */
#include "charts/circular_chart/renderer/CircularSeries.h"

#include <algorithm>
#include <cmath>

namespace charts {

namespace {

bool containsIndex(const std::vector<int>& list, int i) {
    return std::find(list.begin(), list.end(), i) != list.end();
}

// Brings a setting angle of -360 or more into 0 to 360: -90 becomes 270 and 450 becomes 90. 360
// itself passes through, so the default full circle keeps distinct start and end angles.
int normaliseSettingAngle(int angle) {
    if (angle < -360) return ((angle % 360) + 360) % 360 + 360;
    if (angle < 0) return angle + 360;
    if (angle > 360) return angle % 360;
    return angle;
}

double yOr(const ChartPoint* p) {
    return p && p->y ? p->y->toDouble() : 0;
}

} // namespace

// The sign is dropped in both forms, so "-30%" of 200 is 60 just as "30%" is. A percentage whose
// number can't be read counts as 0, while a plain text that can't be read gives none and leaves
// the fallback to the caller.
std::optional<double> percentToValue(const QString& text, double base) {
    if (text.contains(u'%')) {
        QString number = text;
        number.remove(u'%');
        return base / 100 * std::abs(number.toDouble());
    }
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return std::abs(v);
}

kit::Offset degreeToPoint(double degree, double distance, kit::Offset center) {
    const double r = degreesToRadians(degree);
    return {center.dx + std::cos(r) * distance, center.dy + std::sin(r) * distance};
}

// Takes canvas degrees, where -90 and 270 are both the top: a wedge centred on 0 or 300 is
// labelled on the right, one centred on 180 on the left.
Position findDataLabelPosition(double midAngle) {
    return (midAngle >= -90 && midAngle < 90) || midAngle >= 270 ? Position::right : Position::left;
}

SeriesAngles calculateSeriesAngles(int startAngle, int endAngle) {
    SeriesAngles a{normaliseSettingAngle(startAngle) - 90, normaliseSettingAngle(endAngle) - 90, 0};
    if (a.start == a.end) a.end = a.start + 360;
    // A start past the end means that the sweep runs through 360: settings 270 and 90 give start
    // 180 and end 0, so the sweep is 180 + 0 = 180.
    a.totalAngle = a.start > a.end ? std::abs(a.start - 360) + a.end : std::abs(a.start - a.end);
    return a;
}

void CircularSeriesEngine::findVisibleSeries(CircularSeriesRenderer& renderer) const {
    renderer.seriesType = QStringLiteral("pie");
    renderer.dataPoints.clear();
    if (!renderer.series) return;
    const PieSeries::Props& s = renderer.series->props;
    const int n = s.data.length ? s.data.length() : 0;
    for (int i = 0; i < n; ++i) {
        ChartValue x = s.data.xValueMapper ? s.data.xValueMapper(i) : ChartValue();
        // A point without an x is left out altogether, while one without a usable y stays with y
        // unset for processDataPoints to settle.
        if (x.isNone()) continue;
        ChartPoint p;
        p.x = std::move(x);
        const ChartValue y = s.data.yValueMapper ? s.data.yValueMapper(i) : ChartValue();
        if (y.isNum() && !y.num().isNaN()) p.y = y.num();
        if (s.pointColorMapper) p.pointColor = s.pointColorMapper(i);
        renderer.dataPoints.push_back(std::move(p));
    }
}

void CircularSeriesEngine::processDataPoints(CircularSeriesRenderer& renderer) const {
    if (!renderer.series) return;
    const PieSeries::Props& s = renderer.series->props;
    auto& points = renderer.dataPoints;
    // Empty points: the average mode reads its neighbours' values as they were before this pass.
    const std::vector<ChartPoint> before = points;
    for (size_t i = 0; i < points.size(); ++i) {
        ChartPoint& p = points[i];
        if (p.y) continue;
        switch (s.emptyPointSettings.mode) {
        case EmptyPointMode::gap:
        case EmptyPointMode::drop:
            p.isEmpty = true;
            p.isVisible = false;
            break;
        case EmptyPointMode::zero:
            p.y = Num(0);
            p.isEmpty = p.isVisible = true;
            break;
        case EmptyPointMode::average: {
            const ChartPoint* prev = i > 0 ? &before[i - 1] : nullptr;
            const ChartPoint* next = i + 1 < before.size() ? &before[i + 1] : nullptr;
            // With 4, unset, unset, 8 the gaps become 2 and 4, since an unset or absent neighbour
            // counts as 0.
            p.y = Num(std::abs((yOr(prev) + yOr(next)) / 2));
            p.isEmpty = p.isVisible = true;
            break;
        }
        }
    }
    renderer.renderPoints.clear();
    for (size_t i = 0; i < points.size(); ++i) {
        ChartPoint& p = points[i];
        if (!p.text) {
            std::optional<QString> mapped = s.dataLabelMapper ? s.dataLabelMapper(int(i)) : std::nullopt;
            p.text = mapped ? *mapped : (p.y ? p.y->textForm() : QStringLiteral("null"));
        }
        if (p.isVisible) renderer.renderPoints.push_back(p);
    }
    // Point style: the colour follows the render index, so a toggled point keeps its neighbours' colours.
    for (size_t i = 0; i < renderer.renderPoints.size(); ++i) {
        ChartPoint& p = renderer.renderPoints[i];
        const kit::Color paletteColor = palette.empty() ? kit::Color(0xFF355C7D) : palette[i % palette.size()];
        p.fill = p.isEmpty ? s.emptyPointSettings.color : p.pointColor.value_or(paletteColor);
        p.strokeColor = p.isEmpty ? s.emptyPointSettings.borderColor : s.borderColor;
        p.strokeWidth = p.isEmpty ? s.emptyPointSettings.borderWidth : s.borderWidth;
        if (p.strokeWidth == 0) p.strokeColor = kit::Color(0x00000000);
        // A toggled point stays in the list and is merely hidden, which keeps the render indexes
        // held in the interaction state pointing at the same points.
        if (state && containsIndex(state->toggledPointIndexes, int(i))) p.isVisible = false;
    }
}

void CircularSeriesEngine::calculateAngleAndCenterPositions(CircularSeriesRenderer& r, const kit::Rect& containerRect,
                                                            const kit::Rect& chartAreaRect,
                                                            kit::Offset centerPercent) const {
    if (!r.series) return;
    const PieSeries::Props& s = r.series->props;
    r.sumOfPoints = 0;
    // Hidden points are left out of the sum, so the remaining wedges share the whole sweep. Values
    // 10, -30 and 40 sum to 80 and take 45, 135 and 180 of 360 degrees.
    for (const ChartPoint& p : r.renderPoints)
        if (p.isVisible && p.y) r.sumOfPoints += std::abs(p.y->toDouble());
    const SeriesAngles angles = calculateSeriesAngles(s.startAngle, s.endAngle);
    r.start = angles.start;
    r.end = angles.end;
    r.totalAngle = angles.totalAngle;
    const double size = std::min(chartAreaRect.width(), chartAreaRect.height());
    // In a 300 by 200 area the base is 100, so "80%" gives a radius of 80; a percentage inner
    // radius is then a share of that 80, not of the area.
    r.radius = percentToValue(s.radius, size / 2).value_or(0);
    r.innerRadius = percentToValue(s.innerRadius, r.radius).value_or(0);
    r.center = {chartAreaRect.width() * centerPercent.dx / 100 +
                    std::abs(containerRect.width() - chartAreaRect.width()) / 2,
                chartAreaRect.height() * centerPercent.dy / 100 +
                    std::abs(containerRect.height() - chartAreaRect.height()) / 2};
    // The explode index is taken once; taps move it from then on.
    if (state && state->initialRender && !state->explodeIndexTaken && s.explode && s.explodeIndex) {
        // This has to happen before the loop below, where needExplode reads the list to choose the
        // centre of a wedge.
        if (!containsIndex(state->explodedPoints, *s.explodeIndex)) state->explodedPoints.push_back(*s.explodeIndex);
        state->explodeIndexTaken = true;
    }
    double a = r.start;
    // When the visible values add up to 0, the wedges get a sweep of 0 instead of a division by
    // zero.
    const double divisor = r.sumOfPoints == 0 ? 1 : r.sumOfPoints;
    for (size_t i = 0; i < r.renderPoints.size(); ++i) {
        ChartPoint& p = r.renderPoints[i];
        if (!p.isVisible) continue;
        p.innerRadius = r.seriesType == u"doughnut" ? r.innerRadius : 0;
        p.degree = std::abs(p.y ? p.y->toDouble() : 0) / divisor * r.totalAngle;
        p.startAngle = a;
        p.endAngle = a + p.degree;
        p.midAngle = (p.startAngle + p.endAngle) / 2;
        p.outerRadius = r.radius;
        p.center = needExplode(int(i), *r.series) ? findExplodeCenter(p.midAngle, r, p.outerRadius) : r.center;
        p.dataLabelPosition = findDataLabelPosition(p.midAngle);
        a = p.endAngle;
    }
}

bool CircularSeriesEngine::needExplode(int index, const PieSeries& series) const {
    if (!series.props.explode || !state) return false;
    return containsIndex(state->explodedPoints, index);
}

kit::Offset CircularSeriesEngine::findExplodeCenter(double midAngle, const CircularSeriesRenderer& renderer,
                                                    double outerRadius) const {
    const double offset = percentToValue(renderer.series->props.explodeOffset, outerRadius).value_or(0);
    return degreeToPoint(midAngle, offset, renderer.center);
}

// Moves the centres in place, which is enough because exploding changes no angle or radius.
// Tapping 2 while 1 is out puts 1 back and sends 2 out; tapping 1 again just puts it back.
void CircularSeriesEngine::seriesPointExplosion(CircularSeriesRenderer& r, const Region& region) const {
    if (!r.series || !r.series->props.explode || !state) return;
    if (region.pointIndex < 0 || size_t(region.pointIndex) >= r.renderPoints.size()) return;
    auto& exploded = state->explodedPoints;
    ChartPoint& point = r.renderPoints[size_t(region.pointIndex)];
    if (exploded.size() == 1) {
        const int other = exploded.front();
        if (other >= 0 && size_t(other) < r.renderPoints.size()) r.renderPoints[size_t(other)].center = r.center;
        exploded.clear();
        state->repaintChartElements();
        if (other == region.pointIndex) return;
    }
    point.center = findExplodeCenter(point.midAngle, r, point.outerRadius);
    exploded.push_back(region.pointIndex);
    state->repaintChartElements();
}

void CircularSeriesEngine::seriesPointSelection(const CircularSeriesRenderer& r, const Region& region,
                                                ActivationMode gesture) const {
    if (!state || !r.series || !r.series->props.selectionBehavior || !r.series->props.selectionBehavior->enable ||
        gesture != ActivationMode::singleTap)
        return;
    auto& selected = state->selectionData;
    if (!selected.empty()) {
        // Has to be worked out before the list is emptied. With several points selected, a tap on
        // one of them clears the others and leaves that one selected.
        const bool same = selected.size() == 1 && selected.front() == region.pointIndex;
        while (!selected.empty()) {
            selected.pop_back();
            state->repaintChartElements();
        }
        if (same) return;
    }
    selected.push_back(region.pointIndex);
    state->repaintChartElements();
}

} // namespace charts
