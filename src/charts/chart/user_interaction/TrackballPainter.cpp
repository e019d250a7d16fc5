#include "charts/chart/user_interaction/TrackballPainter.h"

#include "charts/chart/axis/ChartAxisPanel.h"
#include "charts/chart/base/KuCartesianChart.h"
#include "charts/chart/chart_series/CartesianSeriesRenderer.h"
#include "charts/chart/chart_series/ChartSeriesCollection.h"
#include "charts/common/utils/ChartText.h"
#include "kit/painting/Canvas.h"

#include <algorithm>
#include <cmath>

namespace charts {

namespace {

QString headerText(const CartesianChartPoint& p, const CartesianSeriesRenderer& r) {
    if (dynamic_cast<const CategoryAxis*>(r.xAxis.get())) return p.x.textForm();
    return p.xValue ? getLabelValue(*p.xValue, r.xAxis.get(), 3) : QStringLiteral("null");
}

QString yText(const CartesianChartPoint& p, const CartesianSeriesRenderer& r) {
    return p.yValue ? getLabelValue(*p.yValue, r.yAxis.get(), 3) : QStringLiteral("null");
}

QString optionalText(const std::optional<Num>& v) {
    return v ? v->textForm() : QStringLiteral("null");
}

std::vector<ChartPointInfo> validPoints(const std::vector<ChartPointInfo>& list, kit::Offset at, bool transposed) {
    std::vector<ChartPointInfo> v;
    for (const ChartPointInfo& i : list) {
        if (v.empty()) {
            v.push_back(i);
            continue;
        }
        const ChartPointInfo& f = v.front();
        if (i.seriesRenderer->xAxis == f.seriesRenderer->xAxis) {
            const bool same = transposed ? std::abs(f.yPosition - at.dy) == std::abs(i.yPosition - at.dy)
                                         : std::abs(f.xPosition - at.dx) == std::abs(i.xPosition - at.dx);
            if (same) v.push_back(i);
        } else if (std::abs(f.xPosition - at.dx) > std::abs(i.xPosition - at.dx) ||
                   (std::abs(f.xPosition - at.dx) == std::abs(i.xPosition - at.dx) &&
                    std::abs(f.yPosition - at.dy) > std::abs(i.yPosition - at.dy))) {
            v = {i};
        }
    }
    return v;
}

} // namespace

QString getTrackballLabelText(const CartesianChartPoint& p, const CartesianSeriesRenderer& r,
                              const std::optional<QString>& format, const QString& seriesName) {
    if (!format) return yText(p, r);
    QString out = *format;
    const bool category = dynamic_cast<const CategoryAxis*>(r.xAxis.get()) != nullptr;
    out.replace(QStringLiteral("point.x"), category ? p.x.textForm() : optionalText(p.xValue));
    out.replace(QStringLiteral("point.y"), yText(p, r));
    out.replace(QStringLiteral("point.high"), optionalText(p.high));
    out.replace(QStringLiteral("point.low"), optionalText(p.low));
    out.replace(QStringLiteral("point.open"), optionalText(p.open));
    out.replace(QStringLiteral("point.close"), optionalText(p.close));
    out.remove(u'{');
    out.remove(u'}');
    out.replace(QStringLiteral("series.name"), seriesName);
    out.replace(QStringLiteral("point.size"), QStringLiteral("null"));
    out.replace(QStringLiteral("point.cumulativeValue"), QStringLiteral("null"));
    return out;
}

void TrackballPainter::generateAllPoints(kit::Offset at, TrackballBehavior& behavior) {
    chartPointInfo.clear();
    const kit::Rect plot = chart->chartAxis->seriesClipRect;
    if (!(at.dx >= plot.left && at.dx <= plot.right && at.dy >= plot.top && at.dy <= plot.bottom)) return;
    behavior.position = at;
    const kit::Rect offsetRect = calculatePlotOffset(plot, {0, 0});
    std::vector<const ChartAxis*> handled;
    int counter = 0;
    for (const auto& r : chart->chartState->seriesRenderers) {
        const ChartAxis* xAxis = r->xAxis.get();
        if (!xAxis || std::find(handled.begin(), handled.end(), xAxis) != handled.end()) continue;
        handled.push_back(xAxis);
        for (const auto& s : chart->chartState->seriesRenderers) {
            if (s->xAxis.get() != xAxis || s->visible != true || s->dataPoints->empty() || !r->yAxis) continue;
            const auto nearest = getNearestChartPoints(at.dx, at.dy, *xAxis, *r->yAxis, *s);
            const QString name = s->series->name.value_or(QStringLiteral("Series ") + QString::number(counter));
            for (const CartesianChartPoint* p : nearest) {
                const int index = int(p - s->dataPoints->data());
                const ChartLocation loc =
                    calculatePoint(p->xValue, p->yValue, s->xAxis.get(), s->yAxis.get(), chart->transposed, offsetRect);
                if (std::isnan(loc.x)) continue;
                const bool inside =
                    loc.x >= plot.left && loc.x < plot.right && loc.y >= plot.top && loc.y < plot.bottom;
                if (!inside && !kit::Rect::fromCenter({loc.x, loc.y}, 2, 2).overlaps(plot)) continue;
                chartPointInfo.push_back({getTrackballLabelText(*p, *s, behavior.tooltipSettings.format, name), index,
                                          s.get(), &(*s->dataPoints)[size_t(index)], loc.x, loc.y, headerText(*p, *s)});
            }
            ++counter;
        }
        if (!chartPointInfo.empty() && behavior.tooltipDisplayMode != TrackballDisplayMode::groupAllPoints)
            std::stable_sort(chartPointInfo.begin(), chartPointInfo.end(),
                             [t = chart->transposed](const ChartPointInfo& a, const ChartPointInfo& b) {
                                 return t ? a.xPosition < b.xPosition : a.yPosition < b.yPosition;
                             });
    }
    chartPointInfo = validPoints(chartPointInfo, at, chart->transposed);
}

void TrackballPainter::drawTrackball(kit::Canvas& canvas, const TrackballBehavior& b, const KuChartThemeData& theme) {
    const kit::Rect plot = chart->chartAxis->seriesClipRect;
    const kit::TextStyle style{.color = theme.crosshairLabelColor,
                               .fontSize = 12,
                               .fontWeight = kit::FontWeight::w400(),
                               .fontStyle = kit::FontStyle::normal,
                               .fontFamily = QStringLiteral("Roboto")};
    noseOnTheRight = false;
    const size_t count = b.tooltipDisplayMode == TrackballDisplayMode::groupAllPoints
                             ? std::min<size_t>(1, chartPointInfo.size())
                             : chartPointInfo.size();
    for (size_t i = 0; i < count; ++i) {
        const ChartPointInfo& info = chartPointInfo[i];
        const bool bar = info.seriesRenderer->typeTag() == u"bar";
        if (!hidden && b.lineType != TrackballLineType::none) {
            const kit::Paint line{
                .color = theme.crosshairLineColor, .style = kit::PaintingStyle::stroke, .strokeWidth = 1};
            if (b.lineType == TrackballLineType::vertical) {
                const double x = bar && b.position ? b.position->dx : info.xPosition;
                canvas.drawLine({x, plot.top}, {x, plot.bottom}, line);
            } else {
                const double y = bar || !b.position ? info.yPosition : b.position->dy;
                canvas.drawLine({plot.left, y}, {plot.right, y}, line);
            }
        }
        if (!b.tooltipSettings.enable || info.label.isEmpty() || hidden ||
            b.tooltipDisplayMode == TrackballDisplayMode::none)
            continue;
        const kit::Size size = measureText(info.label, style);
        const double width = std::max(10.0, size.width);
        kit::Offset anchor{info.xPosition, info.yPosition};
        if (bar && info.chartDataPoint && info.chartDataPoint->region) {
            const kit::Rect& r = *info.chartDataPoint->region;
            anchor = chart->transposed ? kit::Offset{r.right, r.center().dy} : kit::Offset{r.center().dx, r.top};
        }
        const double w = width + 15, h = size.height + 10;
        if (kit::Rect::fromLTRB(plot.left - 5, plot.top, plot.left + 25, plot.bottom).contains(anchor))
            noseOnTheRight = false;
        else if (kit::Rect::fromLTRB(plot.right - 25, plot.top, plot.right + 5, plot.bottom).contains(anchor))
            noseOnTheRight = true;
        double left, top;
        kit::Offset nose = anchor;
        const bool above = anchor.dy > h + 7;
        if (bar) {
            left = anchor.dx - w / 2;
            top = above ? anchor.dy - h - 12 : anchor.dy + 12;
            nose = {anchor.dx, anchor.dy + (above ? -5 : 5)};
            if (left < plot.left)
                left = plot.left;
            else if (anchor.dx + w / 2 > plot.right)
                left = plot.right - w;
        } else {
            left = anchor.dx + 12;
            top = above ? anchor.dy - h / 2 : anchor.dy + 8.5;
            if (left < plot.left) {
                left = plot.left;
            } else if ((above ? left + w : anchor.dx + w) > plot.right) {
                left = left - w - 24;
                noseOnTheRight = true;
            }
        }
        if (above && top + h >= plot.bottom) top = plot.bottom - h;
        if (left <= plot.left + 5)
            left += 10;
        else if (left + w >= plot.right - 5)
            left -= 10;
        const kit::Rect box = kit::Rect::fromLTWH(left, top, w, h);
        lastBox = box;
        kit::Path path;
        const double tipY = above ? nose.dy - 7 : nose.dy + 7;
        const double c = box.center().dx, m = box.center().dy;
        if (bar) {
            path.moveTo(c - 5, tipY);
            path.lineTo(nose.dx, nose.dy);
            path.lineTo(c + 5, tipY);
        } else {
            const double edge = noseOnTheRight ? box.right : box.left;
            path.moveTo(edge, m - 5);
            path.lineTo(edge, m + 5);
            path.lineTo(noseOnTheRight ? box.right + 7 : box.left - 7, nose.dy);
            path.lineTo(edge, m - 5);
        }
        path.addRRect(kit::RRect::fromRectAndRadius(box, kit::Radius::circular(5)));
        canvas.drawPath(path, kit::Paint{.color = theme.crosshairBackgroundColor,
                                         .style = kit::PaintingStyle::stroke,
                                         .strokeWidth = 0,
                                         .isAntiAlias = false});
        canvas.drawPath(path, kit::Paint{.color = theme.crosshairBackgroundColor, .isAntiAlias = false});
        // "Mon: 12.5" shows the category in regular weight and " : 12.5" in bold.
        const double textTop = box.top + box.height() / 2 - size.height / 2;
        const QStringList parts = info.label.split(u':');
        kit::TextStyle boldStyle = style;
        boldStyle.fontWeight = kit::FontWeight::w700();
        if (!info.label.contains(u':')) {
            drawText(canvas, info.label, {box.center().dx - size.width / 2, textTop}, boldStyle);
        } else if (parts.size() > 2) {
            drawText(canvas, info.label, {box.left + 4, textTop}, style);
        } else {
            drawText(canvas, parts[0], {box.left + 4, textTop}, style);
            const QString rest = QStringLiteral(" :") + parts[1];
            drawText(canvas, rest, {box.left + 4 + measureText(parts[0], style).width, textTop}, boldStyle);
        }
    }
}

} // namespace charts
