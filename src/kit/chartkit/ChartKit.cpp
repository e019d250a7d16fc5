/*
 * Draws column, line and radar charts on a canvas and turns pointer events into touches on their
 * data. Each state flattens its numbers into one list; the shared base class blends that list from
 * the values shown to the new ones, and the state puts the result back in the same order before
 * painting. Axis ranges, tooltips and hit tests use the new data at once, so only the rods, lines
 * and polygons move. Painting also stores the size it was given, from which touch handling
 * rebuilds the same geometry, so a chart must be painted before its touches mean anything.
 */
#include "kit/chartkit/ChartKit.h"

#include "kit/animation/AnimationController.h"
#include "kit/painting/Canvas.h"
#include "kit/rendering/RenderProxyBox.h"
#include "kit/text/TextPainter.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/MouseRegion.h"
#include "kit/widgets/TickerProvider.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kit::chartkit {

// Gives the multiples of a step that lie in the range, not steps counted from its start: 3 to 11
// with an interval of 2 gives 4, 6, 8 and 10. A range that is reversed or not finite gives no
// values.
std::vector<double> axisValues(double min, double max, std::optional<double> interval, int limit) {
    std::vector<double> out;
    if (!std::isfinite(min) || !std::isfinite(max) || max < min) return out;
    double step = interval.value_or(0);
    // An interval that is unset, zero, negative or infinite is replaced by a fifth of the range,
    // so 0 to 10 goes in steps of 2. A range of one point uses 1, as a fifth of it would be zero.
    if (!(step > 0) || !std::isfinite(step)) step = max > min ? (max - min) / 5 : 1;
    // Too many labels for the room: a multiple of the step that gives at most `limit`.
    const double count = std::floor((max - min) / step) + 1;
    // From 0 to 100 in steps of 1 there are 101 values. With a limit of 20 the step grows by
    // ceil(5.05) = 6, and 0, 6 and so on to 96 make 17.
    if (count > limit) step *= std::ceil(count / limit);
    // The small tolerances keep end values that rounding would lose: 3 * 0.1 comes out slightly
    // above 0.3, yet must count for a maximum of 0.3. Multiplying a counter also avoids the error
    // that adding the step over and over would build up.
    for (double k = std::ceil(min / step - 1e-9); k * step <= max + step * 1e-9; k += 1) {
        // Turns a negative zero into a plain one, so that no label reads as minus nothing.
        out.push_back(k * step == 0 ? 0.0 : k * step);
        // Also ends the loop where k is so large that adding 1 no longer changes it.
        if (static_cast<int>(out.size()) > limit) break;
    }
    return out;
}

namespace {

class FunctionPainter final : public CustomPainter {
public:
    explicit FunctionPainter(std::function<void(Canvas&, Size)> paint)
        : paint_(std::move(paint)) {}
    void paint(Canvas& canvas, Size size) const override { paint_(canvas, size); }
    // Two functions cannot be compared, so each new painter counts as different and is painted.
    bool shouldRepaint(const CustomPainter&) const override { return true; }

private:
    std::function<void(Canvas&, Size)> paint_;
};

TextPainter laidOut(const TextSpan& span, double maxWidth = std::numeric_limits<double>::infinity(),
                    TextAlign align = TextAlign::left) {
    TextPainter tp({.text = InlineSpan(span), .textAlign = align});
    tp.layout(0, maxWidth);
    return tp;
}

// A label's text laid out, shrunk step by step until it fits its box when it has one.
TextPainter labelText(const SideLabel& label) {
    TextStyle style = label.style;
    TextPainter tp = laidOut(TextSpan{.text = label.text, .style = style});
    // A width of zero or less means the label has no box to fit.
    if (label.boxWidth <= 0) return tp;
    // The size drops by 1 at a time and stops before it would pass the minimum. From 12 with a
    // minimum of 10 it tries 11 and 10; a text still too wide then is returned as it is.
    while (tp.width() > label.boxWidth && style.effectiveFontSize() - 1 >= label.minFontSize) {
        style.fontSize = style.effectiveFontSize() - 1;
        tp = laidOut(TextSpan{.text = label.text, .style = style});
    }
    return tp;
}

// The plot rectangle inside the reserved title sides, and the value-to-pixel mapping of its ranges.
struct Frame {
    Rect plot{};
    double minX = 0, maxX = 1, minY = 0, maxY = 1;
    double px(double x) const {
        // With the plot starting at 40 and 200 wide, 5 in a range of 0 to 10 lies at 40 + 0.5 *
        // 200 = 140. An empty range gives the left edge instead of a division by zero.
        return maxX > minX ? plot.left + (x - minX) / (maxX - minX) * plot.width() : plot.left;
    }
    double py(double y) const {
        // Values grow upwards and pixels downwards, so the distance is taken off the bottom edge.
        return maxY > minY ? plot.bottom - (y - minY) / (maxY - minY) * plot.height() : plot.bottom;
    }
    double yAt(double pixel) const {
        // The inverse of py(), for finding the value under a pointer; the two must change
        // together.
        return plot.height() > 0 ? minY + (plot.bottom - pixel) / plot.height() * (maxY - minY) : minY;
    }
};

Rect plotRect(Size size, const TitlesData& t) {
    // A hidden side takes no room, whatever size is set for it.
    const auto reserved = [](const SideTitles& s) { return s.show ? s.reservedSize : 0.0; };
    // The far edges never pass the near ones. At a width of 50 with 40 kept on the left and 30 on
    // the right, the right edge is max(40, 20) = 40: the plot has no width but is not turned
    // inside out.
    return Rect::fromLTRB(reserved(t.left), reserved(t.top), std::max(reserved(t.left), size.width - reserved(t.right)),
                          std::max(reserved(t.top), size.height - reserved(t.bottom)));
}

// Grid, border and the left and bottom titles; `xs` are the x values where the bottom labels and vertical lines go.
void paintFrame(Canvas& canvas, const Frame& f, const TitlesData& titles, const GridData& grid,
                const BorderData& border, const std::vector<double>& xs) {
    if (grid.show) {
        // The lines follow the automatic step, with at most 50 asked for; the left labels further
        // down follow their own interval.
        for (double y : axisValues(f.minY, f.maxY, std::nullopt, 50)) {
            const LineStyle s = grid.horizontalLine ? grid.horizontalLine(y) : LineStyle{Color(0x33000000), 1};
            canvas.drawLine({f.plot.left, f.py(y)}, {f.plot.right, f.py(y)},
                            Paint{.color = s.color, .style = PaintingStyle::stroke, .strokeWidth = s.width});
        }
        for (double x : xs) {
            const LineStyle s = grid.verticalLine ? grid.verticalLine(x) : LineStyle{Color(0x33000000), 1};
            canvas.drawLine({f.px(x), f.plot.top}, {f.px(x), f.plot.bottom},
                            Paint{.color = s.color, .style = PaintingStyle::stroke, .strokeWidth = s.width});
        }
    }
    if (border.show)
        canvas.drawRect(
            f.plot,
            Paint{.color = border.side.color, .style = PaintingStyle::stroke, .strokeWidth = border.side.width});
    if (titles.left.show && titles.left.label)
        for (double y : axisValues(f.minY, f.maxY, titles.left.interval)) {
            const TextPainter tp = labelText(titles.left.label(y));
            // Left labels start at the outer edge of their reserved side, and each is centred on
            // the height of its value.
            const double left = f.plot.left - titles.left.reservedSize;
            tp.paint(canvas, {left, f.py(y) - tp.height() / 2});
        }
    // Added to the plot's right edge, this lets the last bottom label reach into the room kept for
    // the right side.
    const double reservedRight = titles.right.show ? titles.right.reservedSize : 0;
    if (titles.bottom.show && titles.bottom.label)
        for (double x : xs) {
            const SideLabel label = titles.bottom.label(x);
            // A caller can leave out single labels by returning an empty text; the grid line at
            // that x is still drawn.
            if (label.text.isEmpty()) continue;
            const TextPainter tp = labelText(label);
            // An edge label stays inside the chart rather than being cut.
            const double left =
                std::clamp(f.px(x) - tp.width() / 2, 0.0, std::max(0.0, f.plot.right + reservedRight - tp.width()));
            tp.paint(canvas, {left, f.plot.bottom + titles.bottom.margin});
        }
}

// The tooltip box of the items over an anchor point: above it by the margin, kept inside horizontally.
void paintTooltip(Canvas& canvas, Size size, const TooltipBox& box, const std::vector<TooltipItem>& items,
                  Offset anchor) {
    if (items.empty()) return;
    // The texts are laid out before anything is drawn, since the box behind them needs the widest
    // one and the sum of the heights.
    std::vector<TextPainter> texts;
    double width = 0, height = 0;
    for (const TooltipItem& item : items) {
        texts.push_back(laidOut(item.span, box.maxWidth, TextAlign::left));
        width = std::max(width, texts.back().width());
        height += texts.back().height();
    }
    const double w = width + box.padding.horizontal(), h = height + box.padding.vertical();
    double left = anchor.dx - w / 2;
    // The inner max keeps the upper bound from falling below 0 when the box is wider than the
    // chart, as clamp needs its bounds in order; such a box starts at the left edge.
    if (box.fitInsideHorizontally) left = std::clamp(left, 0.0, std::max(0.0, size.width - w));
    // The anchor marks the point below the box: with an anchor at 100, a margin of 8 and a height
    // of 30, the top is at 62.
    const Rect r = Rect::fromLTWH(left, anchor.dy - box.margin - h, w, h);
    canvas.drawRRect(RRect::fromRectAndRadius(r, Radius::circular(box.radius)), Paint{.color = box.background});
    double y = r.top + box.padding.top;
    for (const TextPainter& tp : texts) {
        tp.paint(canvas, {r.left + box.padding.left, y});
        y += tp.height();
    }
}

WidgetRef paintedArea(std::function<void(Canvas&, Size)> paint, RenderPointerListener::Handler onPointer,
                      RenderMouseRegion::Handler onHover, RenderMouseRegion::Handler onExit) {
    // The endless size makes the area fill what room its parent allows, since a painter has no
    // size of its own.
    auto painted = make<CustomPaint>({.painter = std::make_shared<FunctionPainter>(std::move(paint)),
                                      .child = make<SizedBox>({.width = kInfinity, .height = kInfinity})});
    // Opaque, so that the empty parts of a chart receive pointers too. Down, move and up share one
    // handler, which tells them apart through pointerKind().
    auto listened = make<Listener>({.behavior = HitTestBehavior::opaque,
                                    .onPointerDown = onPointer,
                                    .onPointerMove = onPointer,
                                    .onPointerUp = onPointer,
                                    .child = std::move(painted)});
    return make<MouseRegion>(
        {.onExit = std::move(onExit), .onHover = std::move(onHover), .child = std::move(listened)});
}

TouchKind pointerKind(const PointerEvent& e) {
    return e.isDown() ? TouchKind::down : e.isUp() ? TouchKind::up : TouchKind::move;
}

// A chart state that moves its values from the ones shown to each new widget's over the data's swap animation.
// The values are the chart's numbers in a fixed order; new ones without an old counterpart show at once.
template <class W> class AnimatedChartState : public SingleTickerProviderStateMixin<W> {
public:
    WidgetRef build(BuildContext&) override {
        return paintedArea([this](Canvas& c, Size s) { paint(c, s); },
                           [this](const PointerEvent& e) { touch(pointerKind(e), e.localPosition); },
                           [this](const PointerEvent& e) { touch(TouchKind::hover, e.localPosition); },
                           [this](const PointerEvent&) { touch(TouchKind::exit, {}); });
    }

protected:
    virtual std::vector<double> values() const = 0;
    virtual void paint(Canvas& canvas, Size size) = 0;
    virtual void touch(TouchKind kind, Offset p) = 0;
    const SwapAnimation& swap() const { return this->widget().props.data.animation; }

    void initState() override {
        // The first values are taken as the end and the controller starts at 1, so a new chart
        // appears complete, without an animation.
        end_ = values();
        controller_ = AnimationController::create(*this, {.duration = swap().duration, .value = 1.0});
        controller_->addListener([this] {
            // A change notified while didUpdateWidget() restarts the controller needs no setState,
            // as that update leads to a build anyway.
            if (!updating_) this->setState([] {});
        });
    }
    void didUpdateWidget(const StatefulWidget&) override {
        controller_->setDuration(swap().duration);
        std::vector<double> next = values();
        // A rebuild with the same numbers leaves a running animation to finish instead of starting
        // it again.
        if (next == end_) return;
        updating_ = true;
        // Must come before the end is replaced, because current() reads both lists. A change in
        // mid-animation then goes on from what is shown: half-way from 0 to 10, a new value of 20
        // runs from 5 to 20.
        begin_ = current();
        end_ = std::move(next);
        // Without a duration the controller is left where it stands; equal begin and end lists
        // give the new values at whatever point that is.
        if (swap().duration.count() > 0)
            controller_->forward(0.0);
        else
            begin_ = end_;
        updating_ = false;
    }
    void dispose() override {
        // The controller was created on this state's ticker, so it is disposed before the mixin
        // that provides it.
        controller_->dispose();
        SingleTickerProviderStateMixin<W>::dispose();
    }
    std::vector<double> current() const {
        const double raw = controller_ ? controller_->value() : 1.0;
        const double t = swap().curve ? swap().curve(raw) : raw;
        // From 1 on the end values are returned as they are, free of rounding. A curve that rises
        // above 1 is thereby cut off there.
        if (t >= 1.0) return end_;
        // Starting from the end list shows numbers without an old counterpart at once. Half-way
        // from {2, 4} to {4, 8, 6} this gives {3, 6, 6}. Counterparts are matched by place, not by
        // what they belong to.
        std::vector<double> out = end_;
        for (size_t i = 0; i < out.size() && i < begin_.size(); ++i)
            out[i] = begin_[i] + (end_[i] - begin_[i]) * t;
        return out;
    }

private:
    std::shared_ptr<AnimationController> controller_{};
    std::vector<double> begin_{}, end_{};
    bool updating_ = false;
};

// ---- column chart ----

class ColumnChartState final : public AnimatedChartState<ColumnChart> {
private:
    // Each rod gives two numbers, its start and then its end; shownGroups() must read them back in
    // the same order.
    std::vector<double> values() const override {
        std::vector<double> out;
        for (const ColumnGroup& g : widget().props.data.groups)
            for (const Rod& r : g.rods) {
                out.push_back(r.fromY);
                out.push_back(r.toY);
            }
        return out;
    }
    std::vector<ColumnGroup> shownGroups() const {
        std::vector<ColumnGroup> groups = widget().props.data.groups;
        const std::vector<double> now = current();
        size_t i = 0;
        for (ColumnGroup& g : groups)
            for (Rod& r : g.rods) {
                // Stops when no full pair is left; the remaining rods keep the widget's own
                // numbers.
                if (i + 1 >= now.size()) return groups;
                r.fromY = now[i];
                r.toY = now[i + 1];
                i += 2;
            }
        return groups;
    }
    Frame frame(Size size) const {
        const ColumnChartData& d = widget().props.data;
        // Each group has a slot one unit wide, centred on its index. Three groups span -0.5 to
        // 2.5, so on a plot 300 wide their middles lie 50, 150 and 250 from its left edge.
        Frame f{.plot = plotRect(size, d.titles), .minX = -0.5, .maxX = double(d.groups.size()) - 0.5};
        // Both ends start at 0, so an automatic range includes the zero line even when the rods
        // all lie above or below it.
        double top = 0, bottom = 0;
        for (const ColumnGroup& g : d.groups)
            for (const Rod& r : g.rods) {
                top = std::max({top, r.fromY, r.toY});
                bottom = std::min({bottom, r.fromY, r.toY});
            }
        f.minY = d.minY.value_or(bottom);
        f.maxY = d.maxY.value_or(top);
        // A flat or reversed range becomes one unit high, so that the mapping has something to
        // divide by.
        if (!(f.maxY > f.minY)) f.maxY = f.minY + 1;
        return f;
    }
    std::vector<double> positions() const {
        std::vector<double> xs;
        for (size_t i = 0; i < widget().props.data.groups.size(); ++i)
            xs.push_back(double(i));
        return xs;
    }
    void paint(Canvas& canvas, Size size) override {
        const ColumnChartData& d = widget().props.data;
        const Frame f = frame(size);
        // Pointer events carry a position but no chart size, so touch() relies on this one.
        size_ = size;
        TitlesData titles = d.titles;
        // Bottom labels name the groups' own x values.
        if (titles.bottom.label)
            titles.bottom.label = [&d, inner = titles.bottom.label](double i) {
                // paintFrame() passes a group's index as x, because the groups are evenly spaced;
                // here it is exchanged for the x value the group itself holds.
                return inner(d.groups.at(size_t(i)).x);
            };
        paintFrame(canvas, f, titles, d.grid, d.border, positions());
        canvas.save();
        // With a fixed minimum or maximum, rods can be longer than the plot, and the clip keeps
        // them off the titles. It is lifted before the tooltip, which may stand outside the plot.
        canvas.clipRect(f.plot);
        const std::vector<ColumnGroup> groups = shownGroups();
        for (size_t i = 0; i < groups.size(); ++i)
            for (const Rod& r : groups[i].rods) {
                const double x = f.px(double(i));
                // The larger value is the upper edge, that is the smaller pixel, so a rod that
                // runs downwards from its start is drawn properly too.
                canvas.drawRect(Rect::fromLTRB(x - r.width / 2, f.py(std::max(r.fromY, r.toY)), x + r.width / 2,
                                               f.py(std::min(r.fromY, r.toY))),
                                Paint{.color = r.color});
            }
        canvas.restore();
        // The touched pair may be older than the data, so both indexes are checked against the
        // present groups and rods before use.
        if (touched_ && d.tooltipItem && touched_->first < int(d.groups.size())) {
            const ColumnGroup& g = d.groups[size_t(touched_->first)];
            if (touched_->second < int(g.rods.size())) {
                // The tooltip stands above the highest rod of the group, whichever rod was
                // touched, so it does not cover a neighbour.
                double top = f.minY;
                for (const Rod& r : g.rods)
                    top = std::max({top, r.fromY, r.toY});
                if (auto item = d.tooltipItem(g, touched_->first, g.rods[size_t(touched_->second)], touched_->second))
                    paintTooltip(canvas, size, d.tooltip, {*item}, {f.px(double(touched_->first)), f.py(top)});
            }
        }
    }
    void touch(TouchKind kind, Offset p) override {
        const ColumnChartData& d = widget().props.data;
        ColumnTouch t{.kind = kind};
        if (kind != TouchKind::exit && !d.groups.empty()) {
            const Frame f = frame(size_);
            const double slot = f.plot.width() / double(d.groups.size());
            // With the plot from 40 and slots of 100, a pointer at 250 gives 2.1 and so group 2.
            // Rounding down before the conversion matters left of the plot: -0.2 becomes -1, where
            // a plain conversion would give group 0.
            const int i = slot > 0 ? int(std::floor((p.dx - f.plot.left) / slot)) : -1;
            if (i >= 0 && i < int(d.groups.size()) && p.dy >= f.plot.top && p.dy <= f.plot.bottom &&
                !d.groups[size_t(i)].rods.empty()) {
                // The rod under the pointer, or the nearest one along y.
                const double y = f.yAt(p.dy);
                const auto& rods = d.groups[size_t(i)].rods;
                int best = 0;
                double bestDistance = std::numeric_limits<double>::infinity();
                for (size_t k = 0; k < rods.size(); ++k) {
                    const double lo = std::min(rods[k].fromY, rods[k].toY), hi = std::max(rods[k].fromY, rods[k].toY);
                    // Inside a rod the distance is 0, otherwise it runs to the nearer end. At y 5,
                    // rods of 0 to 3 and 3 to 8 give 2 and 0, so the second wins; on a tie the
                    // earlier rod stays.
                    const double distance = y < lo ? lo - y : y > hi ? y - hi : 0;
                    if (distance < bestDistance) {
                        bestDistance = distance;
                        best = int(k);
                    }
                }
                t.groupIndex = i;
                t.rodIndex = best;
            }
        }
        // The highlight ends on release as well as on exit, but the touch passed on at release
        // still names the rod.
        const auto was = touched_;
        if (kind == TouchKind::exit || kind == TouchKind::up)
            touched_.reset();
        else
            touched_ = t.groupIndex ? std::optional(std::pair(*t.groupIndex, *t.rodIndex)) : std::nullopt;
        // Moves within the same rod need no repaint, though the callback below hears of them.
        if (was != touched_) setState([] {});
        if (d.onTouch) d.onTouch(t);
    }
    std::optional<std::pair<int, int>> touched_{};
    Size size_{};
};

// ---- line chart ----

class LineChartState final : public AnimatedChartState<LineChart> {
private:
    // Just the y values are blended; x values, colours and the number of spots change at once.
    std::vector<double> values() const override {
        std::vector<double> out;
        for (const ChartLine& l : widget().props.data.lines)
            for (const Spot& p : l.spots)
                out.push_back(p.y);
        return out;
    }
    std::vector<ChartLine> shownLines() const {
        std::vector<ChartLine> lines = widget().props.data.lines;
        const std::vector<double> now = current();
        size_t i = 0;
        for (ChartLine& l : lines)
            for (Spot& p : l.spots)
                if (i < now.size()) p.y = now[i++];
        return lines;
    }
    Frame frame(Size size) const {
        const LineChartData& d = widget().props.data;
        double minX = 0, maxX = 0, minY = 0, maxY = 0;
        // The first spot sets all four limits, so the range fits the data closely and, unlike the
        // column chart's, need not include 0.
        bool any = false;
        for (const ChartLine& l : d.lines)
            for (const Spot& s : l.spots) {
                minX = any ? std::min(minX, s.x) : s.x;
                maxX = any ? std::max(maxX, s.x) : s.x;
                minY = any ? std::min(minY, s.y) : s.y;
                maxY = any ? std::max(maxY, s.y) : s.y;
                any = true;
            }
        Frame f{.plot = plotRect(size, d.titles),
                .minX = d.minX.value_or(minX),
                .maxX = d.maxX.value_or(maxX),
                .minY = d.minY.value_or(minY),
                .maxY = d.maxY.value_or(maxY)};
        // A single spot at x 5 gives a range of 5 to 6, which puts it on the plot's left edge.
        if (!(f.maxX > f.minX)) f.maxX = f.minX + 1;
        if (!(f.maxY > f.minY)) f.maxY = f.minY + 1;
        return f;
    }
    void paint(Canvas& canvas, Size size) override {
        const LineChartData& d = widget().props.data;
        const Frame f = frame(size);
        size_ = size;
        std::vector<double> xs;
        // Labels and vertical lines stand on whole numbers: a range of 0.4 to 3.2 gives 1, 2 and
        // 3. The cap bounds the work for a very wide range.
        for (double x = std::ceil(f.minX); x <= f.maxX && xs.size() < 1000; x += 1)
            xs.push_back(x);
        paintFrame(canvas, f, d.titles, d.grid, d.border, xs);
        for (const ChartLine& l : shownLines()) {
            // The path starts from the first spot, so a line without spots is passed over.
            if (l.spots.empty()) continue;
            const Color color = l.colors.empty() ? Color(0xFF2196F3) : l.colors.front();
            Path path;
            path.moveTo(f.px(l.spots[0].x), f.py(l.spots[0].y));
            for (size_t i = 1; i < l.spots.size(); ++i)
                path.lineTo(f.px(l.spots[i].x), f.py(l.spots[i].y));
            // The area is a copy of the line, led down to the plot's bottom edge and closed, so
            // the line itself stays open. It is filled first and the stroke drawn over it; a
            // single spot would enclose nothing.
            if (l.showArea && l.spots.size() > 1) {
                Path area = path;
                area.lineTo(f.px(l.spots.back().x), f.plot.bottom);
                area.lineTo(f.px(l.spots.front().x), f.plot.bottom);
                area.close();
                canvas.drawPath(area, Paint{.color = l.areaColors.empty() ? color : l.areaColors.front()});
            }
            canvas.drawPath(path, Paint{.color = color,
                                        .style = PaintingStyle::stroke,
                                        .strokeWidth = l.width,
                                        .strokeCap = StrokeCap::round,
                                        .strokeJoin = StrokeJoin::round});
            if (l.showDots)
                for (const Spot& s : l.spots)
                    canvas.drawCircle({f.px(s.x), f.py(s.y)}, 3, Paint{.color = color});
        }
        if (touched_.empty()) return;
        double top = f.plot.bottom;
        for (const TouchedSpot& t : touched_) {
            // Lines may have gone since the touch, and the indicator needs the line itself.
            if (t.lineIndex >= int(d.lines.size())) continue;
            const Offset at{f.px(t.spot.x), f.py(t.spot.y)};
            // Upwards means smaller pixels, so the minimum finds the highest touched spot. It is
            // taken before the indicator check because the tooltip needs it either way.
            top = std::min(top, at.dy);
            if (!d.indicator) continue;
            const SpotIndicator ind = d.indicator(d.lines[size_t(t.lineIndex)], t);
            // The start is given as a y value and mapped like the data; without it the line rises
            // from the plot's bottom edge.
            const double from = d.touchLineStart ? f.py(d.touchLineStart(t)) : f.plot.bottom;
            canvas.drawLine(
                {at.dx, from}, at,
                Paint{.color = ind.line.color, .style = PaintingStyle::stroke, .strokeWidth = ind.line.width});
            canvas.drawCircle(at, ind.dotRadius, Paint{.color = ind.dotFill});
            canvas.drawCircle(at, ind.dotRadius,
                              Paint{.color = ind.dotStroke.color,
                                    .style = PaintingStyle::stroke,
                                    .strokeWidth = ind.dotStroke.width});
        }
        // One box serves all touched lines, placed over the first touched spot's x and above the
        // highest of them.
        if (d.tooltipItems)
            paintTooltip(canvas, size, d.tooltip, d.tooltipItems(touched_), {f.px(touched_[0].spot.x), top});
    }
    void touch(TouchKind kind, Offset p) override {
        const LineChartData& d = widget().props.data;
        LineTouch t{.kind = kind};
        if (kind != TouchKind::exit) {
            const Frame f = frame(size_);
            // Ten pixels beyond either side still count, so the first and last spots can be hit
            // from outside. The height of the pointer plays no part.
            if (f.plot.width() > 0 && p.dx >= f.plot.left - 10 && p.dx <= f.plot.right + 10) {
                // The inverse of px(): on a plot from 0 to 200 with a range of 0 to 10, a pointer
                // at 64 stands for 3.2.
                const double x = f.minX + (p.dx - f.plot.left) / f.plot.width() * (f.maxX - f.minX);
                for (size_t li = 0; li < d.lines.size(); ++li) {
                    const auto& spots = d.lines[li].spots;
                    // Each line gives at most one spot, the nearest within half a unit of x. At
                    // 3.2 that is a spot at 3; at 3.5, with spots at 3 and 4 equally near, the
                    // earlier one stays.
                    int best = -1;
                    for (size_t si = 0; si < spots.size(); ++si)
                        if (std::abs(spots[si].x - x) <= 0.5 &&
                            (best < 0 || std::abs(spots[si].x - x) < std::abs(spots[size_t(best)].x - x)))
                            best = int(si);
                    if (best >= 0) {
                        const ChartLine& l = d.lines[li];
                        t.spots.push_back({int(li), best, spots[size_t(best)],
                                           l.colors.empty() ? Color(0xFF2196F3) : l.colors.front()});
                    }
                }
            }
        }
        // Moves and hovers redraw without comparing the spots; an end of touch redraws only if
        // something was shown.
        const bool changed = (kind == TouchKind::exit || kind == TouchKind::up) ? !touched_.empty() : true;
        if (kind == TouchKind::exit || kind == TouchKind::up)
            touched_.clear();
        else
            touched_ = t.spots;
        if (changed) setState([] {});
        if (d.onTouch) d.onTouch(t);
    }
    std::vector<TouchedSpot> touched_{};
    Size size_{};
};

// ---- radar chart ----

class RadarChartState final : public AnimatedChartState<RadarChart> {
private:
    struct Web {
        Offset center{};
        double radius = 0;
        int spokes = 0;
        double maxValue = 1;
        Offset at(int spoke, double fraction) const {
            // Spoke 0 points straight up and the others follow clockwise, as y grows downwards:
            // four spokes lie at the top, right, bottom and left.
            const double a = -M_PI / 2 + 2 * M_PI * spoke / std::max(spokes, 1);
            return {center.dx + std::cos(a) * radius * fraction, center.dy + std::sin(a) * radius * fraction};
        }
        // The centre stands for 0 and the rim for the largest value of all the sets.
        Offset entry(int spoke, double value) const { return at(spoke, maxValue > 0 ? value / maxValue : 0); }
    };
    std::vector<double> values() const override {
        std::vector<double> out;
        for (const RadarDataSet& set : widget().props.data.dataSets)
            out.insert(out.end(), set.entries.begin(), set.entries.end());
        return out;
    }
    std::vector<RadarDataSet> shownSets() const {
        std::vector<RadarDataSet> sets = widget().props.data.dataSets;
        const std::vector<double> now = current();
        size_t i = 0;
        for (RadarDataSet& set : sets)
            for (double& e : set.entries)
                if (i < now.size()) e = now[i++];
        return sets;
    }
    Web web(Size size) const {
        const RadarChartData& d = widget().props.data;
        // The radius leaves room for titles outside the rim. In a square of 200 with an offset of
        // 0.25 it is 100 / 1.25 - 8 = 72, and the titles are centred at 72 * 1.25 = 90, short of
        // the edge at 100.
        Web w{.center = {size.width / 2, size.height / 2},
              .radius = std::max(0.0, std::min(size.width, size.height) / 2 / (1 + d.titlePositionOffset) - 8)};
        double max = 0;
        for (const RadarDataSet& s : d.dataSets) {
            // The longest data set decides the number of spokes; shorter ones are drawn with 0 on
            // the rest.
            w.spokes = std::max(w.spokes, int(s.entries.size()));
            for (double v : s.entries)
                max = std::max(max, v);
        }
        // Without a positive value the scale is 1, so a set of zeros collapses to the centre
        // instead of dividing by zero.
        w.maxValue = max > 0 ? max : 1;
        return w;
    }
    Path polygon(const Web& w, const std::function<Offset(int)>& point) const {
        Path p;
        for (int i = 0; i < w.spokes; ++i) {
            const Offset o = point(i);
            if (i == 0)
                p.moveTo(o.dx, o.dy);
            else
                p.lineTo(o.dx, o.dy);
        }
        p.close();
        return p;
    }
    void paint(Canvas& canvas, Size size) override {
        const RadarChartData& d = widget().props.data;
        const Web w = web(size);
        size_ = size;
        if (w.spokes < 1) return;
        const auto stroke = [](const LineStyle& s) {
            return Paint{.color = s.color, .style = PaintingStyle::stroke, .strokeWidth = s.width};
        };
        const Path outer = polygon(w, [&](int i) { return w.at(i, 1); });
        canvas.drawPath(outer, Paint{.color = d.background});
        canvas.drawPath(outer, stroke(d.outerBorder));
        // The rings lie strictly inside the rim, which has its own border: three ticks stand at a
        // quarter, a half and three quarters.
        for (int k = 1; k <= d.tickCount; ++k)
            canvas.drawPath(polygon(w, [&](int i) { return w.at(i, double(k) / (d.tickCount + 1)); }),
                            stroke(d.tickRings));
        for (int i = 0; i < w.spokes; ++i)
            canvas.drawLine(w.center, w.at(i, 1), stroke(d.webLines));
        for (const RadarDataSet& s : shownSets()) {
            const auto point = [&](int i) {
                return w.entry(i, i < int(s.entries.size()) ? s.entries[size_t(i)] : 0.0);
            };
            const Path shape = polygon(w, point);
            canvas.drawPath(shape, Paint{.color = s.fillColor});
            canvas.drawPath(shape, stroke({s.borderColor, s.borderWidth}));
            for (int i = 0; i < w.spokes; ++i)
                canvas.drawCircle(point(i), s.entryRadius, Paint{.color = s.borderColor});
        }
        if (d.title)
            for (int i = 0; i < w.spokes; ++i) {
                const TextPainter tp = laidOut(TextSpan{.text = d.title(i), .style = d.titleStyle});
                // The offset is added to the full radius, and the text is centred on that point
                // rather than starting there.
                const Offset at = w.at(i, 1 + d.titlePositionOffset);
                tp.paint(canvas, {at.dx - tp.width() / 2, at.dy - tp.height() / 2});
            }
    }
    void touch(TouchKind kind, Offset p) override {
        const RadarChartData& d = widget().props.data;
        if (!d.touchEnabled) return;
        // Release and exit are passed on without a data set, as the search below runs for ongoing
        // touches alone.
        RadarTouch t{.kind = kind, .ongoing = kind != TouchKind::exit && kind != TouchKind::up};
        if (t.ongoing) {
            const Web w = web(size_);
            // Starting from the threshold means that points farther away never count, and the
            // callback then gets no data set.
            double best = d.touchThreshold;
            for (size_t k = 0; k < d.dataSets.size(); ++k)
                for (size_t i = 0; i < d.dataSets[k].entries.size(); ++i) {
                    const Offset o = w.entry(int(i), d.dataSets[k].entries[i]);
                    const double distance = std::hypot(o.dx - p.dx, o.dy - p.dy);
                    // On equal distances the later set wins, which is the one painted on top.
                    if (distance <= best) {
                        best = distance;
                        t.dataSetIndex = int(k);
                    }
                }
        }
        if (d.onTouch) d.onTouch(t);
    }
    Size size_{};
};

} // namespace

std::unique_ptr<State> ColumnChart::createState() const {
    return std::make_unique<ColumnChartState>();
}
std::unique_ptr<State> LineChart::createState() const {
    return std::make_unique<LineChartState>();
}
std::unique_ptr<State> RadarChart::createState() const {
    return std::make_unique<RadarChartState>();
}

} // namespace kit::chartkit
