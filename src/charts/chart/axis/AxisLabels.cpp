// The label texts of an axis for its visible range, and what colliding labels do.

#include "charts/chart/axis/ChartAxis.h"
#include "charts/chart/axis/ChartAxisPanel.h"
#include "charts/chart/base/KuCartesianChart.h"
#include "charts/common/utils/ChartText.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace charts {

namespace {

// The digits after the point of a number's text form, or empty.
QString fractionOf(const QString& text) {
    const qsizetype dot = text.indexOf(u'.');
    return dot < 0 ? QString() : text.mid(dot + 1);
}

// Fixed decimals, read back as an integer when the text is one.
Num fixedNum(Num v, int decimals) {
    // With no decimals the text has no point and reads as an integer, so 2.0 becomes 2. With
    // decimals, or beyond the int range, it stays a double.
    const QString t = QString::number(v.toDouble(), 'f', decimals);
    bool isInt = false;
    const qlonglong i = t.toLongLong(&isInt);
    return isInt ? Num(static_cast<std::int64_t>(i)) : Num(t.toDouble());
}

// True for one to most digits that are all zeros. An empty fraction is not zeros, so integers are
// left alone by the callers.
bool isZeros(const QString& fraction, int most) {
    return !fraction.isEmpty() && fraction.size() <= most && fraction.count(u'0') == fraction.size();
}

QString applyLabelFormat(const QString& text, const ChartAxis* axis) {
    // The cast gives null for a null axis as well as for one that is not numeric; both leave the
    // text unchanged.
    const auto* numeric = dynamic_cast<const NumericAxis*>(axis);
    if (!numeric || numeric->labelFormat.isEmpty()) return text;
    // A literal replacement: a unit such as "%" or "%1" stays as it is written.
    QString out = numeric->labelFormat;
    // Every "{value}" in the format is replaced. A format without one gives the same text to each
    // label.
    return out.replace(u"{value}"_s, text);
}

// The size is that of the finished text, unrotated. The painter uses it later for vertical labels
// without measuring again.
AxisLabel makeLabel(const ChartAxis& axis, const QString& text, Num value) {
    return {.labelStyle = axis.labelStyle,
            .labelSize = measureText(text, axis.labelStyle, 0),
            .text = text,
            .value = value};
}

} // namespace

QString getLabelValue(Num value, const ChartAxis* axis, int decimals) {
    const QString text = value.textForm();
    if (text.contains(u'.')) {
        const Num rounded(QString::number(value.toDouble(), 'f', decimals).toDouble());
        // A fraction of one to seven zeros becomes an integer, so 3.0 is shown without its point.
        // The test looks at the text from before the rounding.
        value =
            isZeros(fractionOf(text), 7) ? Num(static_cast<std::int64_t>(std::llround(rounded.toDouble()))) : rounded;
    }
    return applyLabelFormat(value.textForm(), axis);
}

// Steps from the first label to the maximum by the interval and rounds only the shown text. The
// visible range must be set before the call, and every way out ends in calculateMaximumLabelSize,
// so the sizes always belong to the new labels.
void NumericAxis::generateVisibleLabels() {
    visibleLabels.clear();
    const VisibleRange& r = *visibleRange;
    Num interval = r.interval.value_or(Num(1));
    // An interval such as 2.0 is turned into the integer 2, so that it brings no fraction into the
    // sums.
    if (fractionOf(interval.textForm()) == u"0"_s) interval = Num(static_cast<std::int64_t>(interval.toDouble()));
    // An interval of no width, or one lost against large values, would never reach the maximum.
    const double step = interval.toDouble();
    // Written as a negation so that NaN ends here too.
    if (!(step > 0)) return calculateMaximumLabelSize();
    // A zoomed range begins anywhere: its labels stand on the multiples of the interval inside it, round steps
    // evenly apart, rather than counting from wherever the zoom began.
    Num first = r.minimum;
    if (zoomFactor < 1 || zoomPosition > 0) {
        // Rounds up to the next multiple: a minimum of 23 with step 10 gives 30. The small
        // allowance keeps a minimum that is a multiple but for rounding noise from being pushed a
        // whole step further.
        const double multiple = std::ceil(r.minimum.toDouble() / step - 1e-9) * step;
        // When no multiple lies inside the range, the labels start at the minimum after all. Whole
        // multiples below 1e15 convert to integers exactly and lose their point.
        if (std::isfinite(multiple) && multiple <= r.maximum.toDouble())
            first = std::abs(multiple) < 1e15 && multiple == std::floor(multiple)
                        ? Num(static_cast<std::int64_t>(multiple))
                        : Num(multiple);
    }
    const QString minimumText = first.textForm();
    for (Num v = first; v <= r.maximum && v >= first;) {
        // The number of decimals follows the first label if that has a fraction, else the value
        // itself: starting from 0 with interval 0.25, the value 0.25 is given two.
        const QString own = v.textForm();
        const int decimals =
            static_cast<int>(minimumText.contains(u'.') ? fractionOf(minimumText).size() : fractionOf(own).size());
        // In exponent form the characters after the point are not all decimals, so such a value is
        // not rounded by their count.
        Num n = own.contains(u'e') ? v : fixedNum(v, std::min(decimals, 20));
        const QString nText = n.textForm();
        if (nText.contains(u'.')) {
            const QString f = fractionOf(nText);
            // Three decimals at most are shown, which hides the noise of repeated adding: from 0,
            // three steps of 0.1 reach 0.30000000000000004, shown as 0.3.
            n = Num(QString::number(n.toDouble(), 'f', 3).toDouble());
            if (isZeros(f, 5)) n = Num(static_cast<std::int64_t>(std::llround(n.toDouble())));
        }
        // The label keeps the unrounded v, so it stands at its true place whatever its text says.
        visibleLabels.push_back(makeLabel(*this, applyLabelFormat(n.textForm(), this), v));
        const Num next = v + interval;
        // Next to a very large v the interval can vanish in the sum. Without this check the loop
        // would add the same label for ever.
        if (!(next > v)) break;
        v = next;
    }
    calculateMaximumLabelSize();
}

void CategoryAxis::generateVisibleLabels() {
    visibleLabels.clear();
    const VisibleRange& r = *visibleRange;
    // A category's value is its index in labels_, so steps are whole, and at least 1 or the loop
    // would not advance.
    const std::int64_t interval = std::max<std::int64_t>(1, r.interval.value_or(Num(1)).toInt());
    for (std::int64_t v = static_cast<std::int64_t>(std::ceil(r.minimum.toDouble())); Num(v) <= r.maximum;
         v += interval) {
        // The range can reach beyond the categories, for example to -0.5, so indices with no label
        // are passed over.
        if (Num(v) >= r.minimum && v >= 0 && v < static_cast<std::int64_t>(labels_.size()))
            visibleLabels.push_back(makeLabel(*this, labels_[static_cast<size_t>(v)], Num(v)));
    }
    calculateMaximumLabelSize();
}

namespace {

// Turns axis values into horizontal pixel positions inside the plot area, for the collision tests
// of calculateMaximumLabelSize and findMultiRows.
struct LabelGeometry {
    kit::Rect clip;
    double width;
    double centreOf(const ChartAxis& axis, Num value) const {
        return clip.left + valueToCoefficient(value, &axis) * width;
    }
    double leftOf(const ChartAxis& axis, const AxisLabel& label) const {
        return centreOf(axis, label.value) - label.labelSize.width / 2;
    }
};

// Finds the row for label i by walking back over the labels before it, whose rows must be settled
// already, and returns the height down to that row. If label 1 is in row 2 and label 0 in row 1, a
// label 2 that starts in row 1 and overlaps only label 1 first moves to row 3, then back to row 1,
// which is free.
double findMultiRows(const ChartAxis& axis, const LabelGeometry& g, std::vector<AxisLabel>& labels, size_t i,
                     double x) {
    AxisLabel& label = labels[i];
    std::vector<int> taken;
    for (size_t j = i; j-- > 0;) {
        const AxisLabel& other = labels[j];
        const double c = g.centreOf(axis, other.value), wj = other.labelSize.width;
        // On an inversed axis the earlier labels stand to the right, so the right edge is tested
        // against their left edges.
        const bool overlaps = axis.isInversed ? x + label.labelSize.width > c - wj / 2 : x < c + wj / 2;
        if (overlaps) {
            // Remembered so that the branch below does not move the label back into a row where it
            // would overlap.
            taken.push_back(other.rowIndex);
            label.rowIndex = label.rowIndex > other.rowIndex ? label.rowIndex : other.rowIndex + 1;
        } else if (std::find(taken.begin(), taken.end(), other.rowIndex) == taken.end()) {
            label.rowIndex = other.rowIndex;
        }
    }
    return label.labelSize.height * label.rowIndex;
}

} // namespace

// Works in two passes. The first sets labelsCollide as soon as one pair of neighbours is too
// close; the second applies the chosen action to all labels and gathers the largest size. The
// passes cannot be merged, since a late collision also changes the labels before it.
void ChartAxis::calculateMaximumLabelSize() {
    const kit::Rect clip = chart ? chart->chartAxis->seriesClipRect : kit::Rect{};
    const LabelGeometry g{clip, clip.right - clip.left};
    const size_t n = visibleLabels.size();
    const double slot = n ? g.width / static_cast<double>(n) : g.width;
    const bool horizontal = orientation == AxisOrientation::horizontal;
    if (horizontal && labelIntersectAction != AxisLabelIntersectAction::none && n > 1) {
        for (size_t i = 0; i + 1 < n; ++i) {
            const double w = visibleLabels[i].labelSize.width;
            double x = g.leftOf(*this, visibleLabels[i]);
            // The painter moves the first label inside the plot area in this mode, so the test has
            // to use the moved position.
            if (i == 0 && edgeLabelPlacement == EdgeLabelPlacement::shift) {
                if (!isInversed && x < clip.left) x = clip.left;
                if (isInversed && x + w > clip.right) x = clip.right - w;
            }
            const double nx = g.leftOf(*this, visibleLabels[i + 1]);
            if (isInversed ? x - w < nx : x + w > nx) {
                labelsCollide = true;
                break;
            }
        }
    }
    double width = 0, height = 0;
    for (size_t i = 0; i < n; ++i) {
        AxisLabel& label = visibleLabels[i];
        width = std::max(width, label.labelSize.width);
        height = std::max(height, label.labelSize.height);
        // Vertical axes and labels without collisions need only the maximum.
        if (!horizontal || !labelsCollide) continue;
        switch (labelIntersectAction) {
        case AxisLabelIntersectAction::none:
        case AxisLabelIntersectAction::hide:
            break;
        case AxisLabelIntersectAction::wrap: {
            label.wrappedLines = textWrap(label.text, slot);
            // The label keeps just its first line as text; drawHorizontalLabels draws the others
            // from wrappedLines, beginning with the second.
            if (!label.wrappedLines->empty()) label.text = label.wrappedLines->front();
            height = std::max(height, label.labelSize.height * static_cast<double>(label.wrappedLines->size()));
            break;
        }
        case AxisLabelIntersectAction::multipleRows:
            if (i > 0) height = std::max(height, findMultiRows(*this, g, visibleLabels, i, g.leftOf(*this, label)));
            break;
        case AxisLabelIntersectAction::rotate45:
        case AxisLabelIntersectAction::rotate90: {
            // Set before measuring, so that the size is that of the rotated text.
            labelAngle = labelIntersectAction == AxisLabelIntersectAction::rotate45 ? -45 : -90;
            const kit::Size rotated = measureText(label.text, labelStyle, labelAngle);
            height = std::max(height, rotated.height);
            width = std::max(width, rotated.width);
            break;
        }
        }
    }
    maximumLabelSize = {width, height};
}

// Puts each word on a line of its own and never joins short ones: "a long name" takes three lines.
// Words too wide for the slot are cut by textTrim.
std::vector<QString> ChartAxis::textWrap(const QString& text, double width) const {
    std::vector<QString> lines;
    for (const QString& word : text.split(u' ')) {
        const bool tooWide = measureText(word, labelStyle, labelAngle).width >= width;
        lines.push_back(tooWide ? textTrim(word, width, labelStyle) : word);
    }
    return lines;
}

QString ChartAxis::textTrim(const QString& text, double width, const kit::TextStyle& style) const {
    if (measureText(text, labelStyle, labelAngle).width <= width) return text;
    // Drops one character at a time from the end, so the longest start that fits together with the
    // dots wins. If not even the dots fit, they are returned all the same.
    for (qsizetype k = text.size() - 1; k >= 0; --k) {
        const QString candidate = text.left(k) + u"..."_s;
        if (measureText(candidate, style, labelAngle).width <= width) return candidate;
    }
    return u"..."_s;
}

} // namespace charts
