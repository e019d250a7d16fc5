/*
 * Collects the data points near a pointer position and draws the trackball: a line and a text box
 * for each point, or one box for the whole group. generateAllPoints comes first and fills
 * chartPointInfo, narrowed by validateNearestPoints and validPoints. drawTrackball then takes an
 * entry through tooltipContent, calculateTrackballRect and boxTextRuns. Those steps share fields:
 * tooltipContent writes the label lines and colon flags that boxTextRuns reads, so their order
 * matters. Entries point into the series' data and hold good only while that data stays in place.
 */
#include "charts/chart/user_interaction/TrackballPainter.h"

#include "charts/chart/axis/ChartAxisPanel.h"
#include "charts/chart/base/KuCartesianChart.h"
#include "charts/chart/chart_series/CartesianSeriesRenderer.h"
#include "charts/chart/chart_series/ChartSeriesCollection.h"
#include "charts/common/utils/ChartText.h"
#include "kit/painting/Canvas.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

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

// Keeps the first entry and those that tie with it. On the same x axis an entry stays if its
// distance to the pointer exactly equals the first one's, taken along y when transposed. An entry
// of another axis replaces the whole list when it is nearer in x, or equal in x and nearer in y.
// With the pointer at x 100, entries at 110 and 90 on one axis both stay; one at 104 on a second
// axis then leaves just itself.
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
    out.replace(QStringLiteral("point.high"), optionalText(p.extras().high));
    out.replace(QStringLiteral("point.low"), optionalText(p.extras().low));
    out.replace(QStringLiteral("point.open"), optionalText(p.extras().open));
    out.replace(QStringLiteral("point.close"), optionalText(p.extras().close));
    // Braces go before the series name is filled in, so those within a name survive while those in
    // a category text are removed with the placeholders' own.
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
    // Written as a negated test so that a NaN position is turned away too. The list is then empty
    // and the behaviour keeps its previous position.
    if (!(at.dx >= plot.left && at.dx <= plot.right && at.dy >= plot.top && at.dy <= plot.bottom)) return;
    behavior.position = at;
    const kit::Rect offsetRect = calculatePlotOffset(plot, {0, 0});
    const TrackballDisplayMode mode = behavior.tooltipDisplayMode;
    std::vector<const ChartAxis*> handled;
    double leastX = 0;
    int counter = 0;
    // The outer loop stands for x axes rather than series: r is the first renderer on its axis,
    // and the inner loop gathers the visible, non-empty series that share it.
    for (const auto& r : chart->chartState->seriesRenderers) {
        const ChartAxis* xAxis = r->xAxis.get();
        if (!xAxis || std::find(handled.begin(), handled.end(), xAxis) != handled.end()) continue;
        handled.push_back(xAxis);
        for (const auto& s : chart->chartState->seriesRenderers) {
            if (s->xAxis.get() != xAxis || s->visible != true || s->dataPoints->empty() || !r->yAxis) continue;
            const auto nearest = getNearestChartPoints(at.dx, at.dy, *xAxis, *r->yAxis, *s);
            // Unnamed series are numbered by how many were searched before them, so hidden and
            // empty ones use up no number.
            const QString name = s->series->name.value_or(QStringLiteral("Series ") + QString::number(counter));
            for (const CartesianChartPoint* p : nearest) {
                // The index is a pointer difference, so getNearestChartPoints has to return
                // pointers into this very dataPoints array.
                const int index = int(p - s->dataPoints->data());
                const ChartLocation loc =
                    calculatePoint(p->xValue, p->yValue, s->xAxis.get(), s->yAxis.get(), chart->transposed, offsetRect);
                if (std::isnan(loc.x)) continue;
                if (counter == 0 || (leastX - at.dx) > (leastX - loc.x)) leastX = loc.x;
                // A point just off the plot still counts when a 2 by 2 box around it reaches in:
                // with the right edge at 300, one at x 300.5 stays and one at 302 goes.
                const bool inside =
                    loc.x >= plot.left && loc.x < plot.right && loc.y >= plot.top && loc.y < plot.bottom;
                if (!inside && !kit::Rect::fromCenter({loc.x, loc.y}, 2, 2).overlaps(plot)) continue;
                chartPointInfo.push_back({getTrackballLabelText(*p, *s, behavior.tooltipSettings.format, name), index,
                                          s.get(), &(*s->dataPoints)[size_t(index)], loc.x, loc.y, headerText(*p, *s)});
            }
            ++counter;
        }
        // validateNearestPoints takes one off the list's size, so it must not be given an empty
        // list.
        if (chartPointInfo.empty()) continue;
        // Entries of earlier axes are still in the list and are sorted along. The neighbour tests
        // in validateNearestPoints rely on the order from top to bottom; a group keeps the order
        // of its series, which becomes the order of the box's lines.
        if (mode != TrackballDisplayMode::groupAllPoints)
            std::stable_sort(chartPointInfo.begin(), chartPointInfo.end(),
                             [t = chart->transposed](const ChartPointInfo& a, const ChartPointInfo& b) {
                                 return t ? a.xPosition < b.xPosition : a.yPosition < b.yPosition;
                             });
        if (mode == TrackballDisplayMode::nearestPoint ||
            (r->isRectSeries == true && mode != TrackballDisplayMode::groupAllPoints))
            validateNearestPoints(leastX, at, behavior);
    }
    chartPointInfo = validPoints(chartPointInfo, at, chart->transposed);
}

// Drops entries that the pointer is not closest to. Removals are only marked during the loop,
// because each entry is judged against its neighbours in the complete list, and copy is a
// reference to that list. It must hold at least one entry.
void TrackballPainter::validateNearestPoints(double leastX, kit::Offset at, const TrackballBehavior& behavior) {
    const TrackballDisplayMode mode = behavior.tooltipDisplayMode;
    const kit::Rect offsetRect = calculatePlotOffset(chart->chartAxis->seriesClipRect, {0, 0});
    const bool zoomed = chart->chartState->zoomedState == true;
    const std::vector<ChartPointInfo>& copy = chartPointInfo;
    std::vector<bool> removed(copy.size(), false);
    const size_t last = copy.size() - 1;
    for (size_t j = 0; j < copy.size(); ++j) {
        const ChartPointInfo& info = copy[j];
        CartesianSeriesRenderer& s = *info.seriesRenderer;
        const CartesianChartPoint& p = *info.chartDataPoint;
        const auto pixelX = [&](std::optional<Num> x) {
            return calculatePoint(x, p.yValue, s.xAxis.get(), s.yAxis.get(), chart->transposed, offsetRect).x;
        };
        const double px = pixelX(p.xValue);
        auto* bar = dynamic_cast<BarSeriesRenderer*>(&s);
        if (bar && mode != TrackballDisplayMode::groupAllPoints && !chart->transposed && p.xValue) {
            // Side-by-side bars: the pointer must stand over this series' own band of the category.
            const VisibleRange band = calculateSideBySideInfo(*bar, *chart);
            // The band is added to the category's x in axis units and then turned into pixels. The
            // test is half-open, so a pointer on the seam between two adjoining bars belongs to
            // one of them. When all points float, it applies to a zoomed chart only.
            const double from = pixelX(*p.xValue + band.minimum), to = pixelX(*p.xValue + band.maximum);
            if ((zoomed || mode != TrackballDisplayMode::floatAllPoints) && !(from <= at.dx && at.dx < to))
                removed[j] = true;
        }
        // A transposed chart leaves here with nothing removed, since the band test above skips it
        // as well.
        if (mode == TrackballDisplayMode::floatAllPoints || chart->transposed) continue;
        // Exact comparison works because px comes from the same calculation that gave the entry
        // its x.
        if (leastX != px) removed[j] = true;
        const double y = at.dy, iy = info.yPosition;
        // Neighbouring entries divide the height between them at the midpoint. With entries at y
        // 40, 100 and 200 and the pointer at 90, the first goes because 90 is past 70, the last
        // goes because 90 is above 100, and the middle one stays.
        if (j != last) {
            const double ny = copy[j + 1].yPosition;
            if (ny == iy || (iy > y && j == 0)) continue;
            if (y >= ny - (ny - iy) / 2) {
                removed[j] = true;
                continue;
            }
            if (j == 0) continue;
            const double py = copy[j - 1].yPosition;
            if (y < iy - (iy - py) / 2) removed[j] = true;
        } else if (j != 0) {
            const double py = copy[j - 1].yPosition;
            if (y < py || y < iy - (iy - py) / 2) removed[j] = true;
        }
    }
    std::vector<ChartPointInfo> kept;
    for (size_t j = 0; j < copy.size(); ++j)
        if (!removed[j]) kept.push_back(copy[j]);
    chartPointInfo = std::move(kept);
}

namespace {

const QString kBold = QStringLiteral("<b>");
const QString kBoldEnd = QStringLiteral("</b>");

// Tags count as a pair; a line with just one of them is measured with the tag in it.
QString withoutBoldTags(const QString& line) {
    if (!line.contains(kBold) || !line.contains(kBoldEnd)) return line;
    return QString(line).remove(kBold).remove(kBoldEnd);
}

// Measuring and drawing runs both take their weight from here, so the positions match what is
// painted.
kit::TextStyle weighted(kit::TextStyle style, bool bold) {
    style.fontWeight = bold ? kit::FontWeight::w700() : kit::FontWeight::w400();
    return style;
}

} // namespace

// Fills labelLines for one box and returns the size of its text and the position it is tied to. A
// group box gets the first entry's header and then the labels of all entries; any other box gets
// its own label alone.
TrackballPainter::BoxContent TrackballPainter::tooltipContent(size_t index, const TrackballBehavior& b,
                                                              const kit::TextStyle& style) {
    const ChartPointInfo& info = chartPointInfo[index];
    const std::optional<QString>& format = b.tooltipSettings.format;
    labelLines.clear();
    // These flags keep boxTextRuns from cutting a line at colons that come from values instead of
    // the format. A format of point.x and point.y without a colon leaves a value such as 10:30 in
    // one piece. This method sets the flags but does not clear them.
    if (format && format->contains(u"point.x"_s) && !format->contains(u"point.y"_s)) xOnly = true;
    if (format && format->contains(u"point.x"_s) && format->contains(u"point.y"_s) && !format->contains(u':'))
        colonInFormat = false;
    if (!info.header.isEmpty()) labelLines.push_back(info.header);
    BoxContent content;
    if (b.tooltipDisplayMode == TrackballDisplayMode::groupAllPoints) {
        for (size_t k = 0; k < chartPointInfo.size(); ++k) {
            const ChartPointInfo& entry = chartPointInfo[k];
            if (entry.header.contains(u':')) colonInHeader = true;
            const bool h = !entry.header.isEmpty(), l = !entry.label.isEmpty();
            // Rewritten for every entry, so the last one decides whether the divider is drawn.
            separator = h && l;
            const std::optional<QString>& name = entry.seriesRenderer->series->name;
            if (name && format) {
                if (h && l && k == 0) labelLines.push_back({});
                if (l) labelLines.push_back(entry.label);
            } else if (name) {
                if (!l || !entry.label.contains(u':') || h) {
                    if (l) {
                        // The series name goes in front of the label: Sales and 5 become Sales: 5.
                        // The first such line after a header starts with a newline, which
                        // boxTextRuns turns into the empty row that the divider runs through.
                        labelLines.push_back((k == 0 && h ? u"\n"_s : QString()) + *name + u": "_s + entry.label);
                        separator = !chartPointInfo.front().header.isEmpty();
                    }
                } else {
                    labelLines.push_back(entry.label);
                    separator = false;
                }
            } else if (l) {
                if (k == 0 && h) labelLines.push_back({});
                labelLines.push_back(entry.label);
            }
        }
        for (const QString& line : labelLines) {
            const kit::Size size = measureText(withoutBoldTags(line), style);
            content.size = {std::max(content.size.width, size.width), content.size.height + size.height};
        }
        // The group box is tied to the first entry's x and half the plot's height, whatever
        // heights the entries have.
        const kit::Rect plot = chart->chartAxis->seriesClipRect;
        content.anchor = {info.xPosition, plot.top + plot.height() / 2};
        return content;
    }
    labelLines.clear();
    if (!info.label.isEmpty()) labelLines.push_back(info.label);
    if (!labelLines.empty()) content.size = measureText(withoutBoldTags(labelLines.front()), style);
    content.anchor = {info.xPosition, info.yPosition};
    // A bar's box is tied to the drawn rectangle, at the middle of its top edge, or of its right
    // edge when transposed.
    if (info.seriesRenderer->typeTag() == u"bar" && info.chartDataPoint && info.chartDataPoint->region) {
        const kit::Rect& r = *info.chartDataPoint->region;
        content.anchor = chart->transposed ? kit::Offset{r.right, r.center().dy} : kit::Offset{r.center().dx, r.top};
    }
    return content;
}

// The size passed in is bare text; 15 of width and 10 of height are added as padding.
// noseOnTheRight comes from the previous box and holds unless a band at either side or an overflow
// on the right changes it.
TrackballBoxPlacement calculateTrackballRect(kit::Size size, kit::Offset anchor, bool rectSeries, bool group,
                                             const kit::Rect& plot, bool noseOnTheRight) {
    TrackballBoxPlacement out{.noseOnTheRight = noseOnTheRight};
    const double x = anchor.dx, y = anchor.dy, w = size.width + 15, h = size.height + 10;
    const double rightEdge = plot.left + plot.width();
    if (kit::Rect::fromLTRB(plot.left - 5, plot.top, plot.left + 25, plot.bottom).contains(anchor))
        out.noseOnTheRight = false;
    else if (kit::Rect::fromLTRB(plot.right - 25, plot.top, plot.right + 5, plot.bottom).contains(anchor))
        out.noseOnTheRight = true;
    double left = 0, top = 0;
    out.nose = anchor;
    out.above = y > h + 7;
    const auto clampCentred = [&] {
        if (left < plot.left)
            left = plot.left;
        else if (x + w / 2 > rightEdge)
            left = rightEdge - w;
    };
    if (out.above) {
        if (rectSeries) {
            left = x - w / 2;
            // The box ends 12 above the anchor and the nose tip lies 5 above it, which leaves the
            // 7 that drawTrackball gives the nose. The case below the anchor mirrors these
            // numbers.
            top = y - h - 12;
            out.nose = {x, y - 5};
            clampCentred();
        } else {
            left = x + 12;
            top = y - h / 2;
            if (left < plot.left) {
                left = plot.left;
            } else if (left + w > rightEdge) {
                // Moves the box to the anchor's other side with the same gap of 12: x 280, w 60
                // and a right edge of 300 give left 292, then 208, so the box ends at 268.
                left = left - w - 24;
                out.noseOnTheRight = true;
            }
        }
        if (top + h >= plot.bottom) top = plot.bottom - h;
    } else if (rectSeries) {
        left = x - w / 2;
        top = y + 12;
        out.nose = {x, y + 5};
        clampCentred();
    } else {
        left = group ? x - w / 2 : x + 12;
        top = group ? y : y + 8.5;
        if (left < plot.left) {
            left = plot.left + (group ? 10 : 0);
        } else if (x + w > rightEdge) {
            // After an overflow a group box ends 10 left of the anchor, as it started centred on
            // it; a single box ends 12 left.
            left = group ? left - w / 2 - 10 : left - w - 24;
            out.noseOnTheRight = true;
        }
    }
    // A single box within 5 of a side is moved 10 inwards; a group box keeps its place.
    if (!group) {
        if (left <= plot.left + 5)
            left += 10;
        else if (left + w >= rightEdge - 5)
            left -= 10;
    }
    out.box = kit::Rect::fromLTWH(left, top, w, h);
    return out;
}

// Turns labelLines into positioned runs without drawing them. The block is centred vertically,
// which leaves half of the box's 10 of padding above it. A line becomes one centred bold run, a
// row cut at its colon or bold tags, or several rows when it holds newlines.
std::vector<TrackballTextRun> TrackballPainter::boxTextRuns(const kit::Rect& box, const kit::TextStyle& style) {
    std::vector<TrackballTextRun> runs;
    double total = 0;
    std::vector<double> heights;
    for (const QString& line : labelLines) {
        heights.push_back(measureText(withoutBoldTags(line), style).height);
        total += heights.back();
    }
    const double fontSize = style.fontSize.value_or(12);
    double y = box.top + box.height() / 2 - total / 2;
    for (size_t n = 0; n < labelLines.size(); ++n) {
        const QString& line = labelLines[n];
        const double rowTop = y;
        y += heights[n];
        if (!line.contains(u':') && !line.contains(kBold) && !line.contains(kBoldEnd)) {
            const double width = measureText(line, weighted(style, true)).width;
            runs.push_back({line, {box.left + box.width() / 2 - width / 2, rowTop}, true});
            continue;
        }
        const QStringList rows = line.split(u'\n');
        if (rows.size() == 1) {
            QStringList parts = line.split(u':');
            QStringList boldParts;
            if (line.contains(kBold)) {
                // Cutting at the end tag first leaves at most the text before a tag and the tagged
                // text in each piece. Bold is matched by a part's text further down, not by its
                // position.
                parts.clear();
                for (const QString& piece : line.split(kBoldEnd)) {
                    if (piece.isEmpty()) continue;
                    const qsizetype open = piece.indexOf(kBold);
                    if (open >= 0) boldParts.push_back(piece.mid(open + kBold.size()));
                    for (const QString& part : piece.split(kBold))
                        if (!part.isEmpty()) parts.push_back(part);
                }
            } else if (parts.size() > 2 || xOnly || !colonInFormat || colonInHeader) {
                parts = {line};
            }
            double x = box.left + 4;
            for (qsizetype k = 0; k < parts.size(); ++k) {
                // The split took the colon away, so it is put back before the later part: Sales: 5
                // becomes Sales in regular weight and the colon with 5 in bold.
                const QString text = boldParts.isEmpty() && k > 0 ? u" :"_s + parts[k] : parts[k];
                const bool bold = (colonInHeader && boldParts.isEmpty()) || xOnly || boldParts.contains(parts[k]) ||
                                  (k > 0 && boldParts.isEmpty());
                runs.push_back({text, {x, rowTop}, bold});
                x += measureText(text, weighted(style, bold)).width;
                // The flag serves one line. A header such as 10:30 comes through first, stays
                // whole and bold, and clears it, so the labels after it are cut as usual.
                colonInHeader = false;
            }
            continue;
        }
        double offset = 0;
        for (const QString& row : rows) {
            const QStringList parts = row.split(u':');
            if (parts.size() == 1) {
                runs.push_back({row, {box.left + 4, rowTop + offset}, true});
                // Rows advance by 1.15 times the font size, 13.8 at 12. The empty row from a
                // leading newline passes through here and makes the gap below the header.
                offset += 1.15 * fontSize;
                continue;
            }
            double previousWidth = 0;
            for (qsizetype k = 0; k < parts.size(); ++k) {
                const QString text = k == 1 ? u":"_s + parts[k] : parts[k];
                runs.push_back({text, {box.left + 4 + previousWidth, rowTop + offset}, k > 0});
                previousWidth = measureText(text, weighted(style, k > 0)).width;
                // The offset grows after the value and not after the name, so the two share a row.
                if (k > 0) offset += 1.15 * fontSize;
            }
        }
    }
    return runs;
}

void TrackballPainter::drawTrackball(kit::Canvas& canvas, const TrackballBehavior& b, const KuChartThemeData& theme) {
    const kit::Rect plot = chart->chartAxis->seriesClipRect;
    const kit::TextStyle style{.color = theme.crosshairLabelColor,
                               .fontSize = 12,
                               .fontWeight = kit::FontWeight::w400(),
                               .fontStyle = kit::FontStyle::normal,
                               .fontFamily = QStringLiteral("Roboto")};
    const bool group = b.tooltipDisplayMode == TrackballDisplayMode::groupAllPoints;
    // Starts afresh with each paint and is then handed from box to box. rectSeries works
    // differently: once a bar has set it, the boxes that follow are placed as for bars too.
    noseOnTheRight = false;
    // The first entry's box already lists the rest of a group, so one pass is enough; an empty
    // list gives none.
    const size_t count = group ? std::min<size_t>(1, chartPointInfo.size()) : chartPointInfo.size();
    for (size_t i = 0; i < count; ++i) {
        const ChartPointInfo& info = chartPointInfo[i];
        const bool bar = info.seriesRenderer->typeTag() == u"bar";
        if (bar) rectSeries = true;
        if (!hidden && b.lineType != TrackballLineType::none) {
            const kit::Paint line{
                .color = theme.crosshairLineColor, .style = kit::PaintingStyle::stroke, .strokeWidth = 1};
            if (b.lineType == TrackballLineType::vertical) {
                // On a bar the vertical line follows the pointer, elsewhere it snaps to the point.
                // The horizontal line does the reverse.
                const double x = bar && b.position ? b.position->dx : info.xPosition;
                canvas.drawLine({x, plot.top}, {x, plot.bottom}, line);
            } else {
                const double y = bar || !b.position ? info.yPosition : b.position->dy;
                canvas.drawLine({plot.left, y}, {plot.right, y}, line);
            }
        }
        BoxContent content = tooltipContent(i, b, style);
        content.size.width = std::max(10.0, content.size.width);
        // A header alone earns a group its box; a single box needs a label, since its header is
        // not shown.
        const bool hasText = !info.label.isEmpty() || (group && !info.header.isEmpty());
        if (!b.tooltipSettings.enable || !hasText || hidden || b.tooltipDisplayMode == TrackballDisplayMode::none)
            continue;
        const TrackballBoxPlacement placed =
            calculateTrackballRect(content.size, content.anchor, rectSeries, group, plot, noseOnTheRight);
        noseOnTheRight = placed.noseOnTheRight;
        const kit::Rect& box = placed.box;
        const kit::Offset nose = placed.nose;
        const bool above = placed.above;
        lastBox = box;
        kit::Path path;
        if (!group) {
            // Puts the nose's base on the box edge: for a box above an anchor at y 100 the tip is
            // at 95 and the base at 88, where the box ends.
            const double tipY = above ? nose.dy - 7 : nose.dy + 7;
            const double c = box.center().dx, m = box.center().dy;
            if (rectSeries) {
                path.moveTo(c - 5, tipY);
                path.lineTo(nose.dx, nose.dy);
                path.lineTo(c + 5, tipY);
            } else {
                // The side nose has a base of 10 around the middle of the edge and reaches 7
                // outwards, 5 short of an anchor that is 12 away.
                const double edge = noseOnTheRight ? box.right : box.left;
                path.moveTo(edge, m - 5);
                path.lineTo(edge, m + 5);
                path.lineTo(noseOnTheRight ? box.right + 7 : box.left - 7, nose.dy);
                path.lineTo(edge, m - 5);
            }
        }
        path.addRRect(kit::RRect::fromRectAndRadius(box, kit::Radius::circular(5)));
        canvas.drawPath(path, kit::Paint{.color = theme.crosshairBackgroundColor,
                                         .style = kit::PaintingStyle::stroke,
                                         .strokeWidth = 0,
                                         .isAntiAlias = false});
        canvas.drawPath(path, kit::Paint{.color = theme.crosshairBackgroundColor, .isAntiAlias = false});
        if (group && separator && !labelLines.empty()) {
            // Text starts 5 below the box's top, so the divider falls 5 below the header.
            const double y = box.top + measureText(withoutBoldTags(labelLines.front()), style).height + 10;
            canvas.drawLine(
                {box.left + 10, y}, {box.right - 10, y},
                kit::Paint{.color = theme.tooltipDividerColor, .style = kit::PaintingStyle::stroke, .strokeWidth = 1});
        }
        textRuns = boxTextRuns(box, style);
        for (const TrackballTextRun& run : textRuns)
            drawText(canvas, run.text, run.at, weighted(style, run.bold));
    }
}

} // namespace charts
