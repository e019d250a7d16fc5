#include "charts/common/utils/ChartText.h"

#include "kit/painting/Canvas.h"
#include "kit/text/TextPainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace charts {

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;

kit::TextPainter layOutNow(const QString& text, const kit::TextStyle& style, std::optional<int> maxLines) {
    kit::TextPainter painter({.text = kit::InlineSpan(kit::TextSpan{.text = text, .style = style}),
                              .textAlign = kit::TextAlign::center,
                              .textDirection = kit::TextDirection::ltr,
                              .maxLines = maxLines});
    painter.layout();
    // Lines centre within the widest one, not within an unbounded width.
    const double width = std::ceil(painter.maxIntrinsicWidth());
    painter.layout(width, width);
    return painter;
}

// Every frame of a zoom or pan measures and draws the same few label texts again: a layout is kept per text, style
// and line limit, four per slot of a small table, so that a text measured in one style and drawn in another keeps
// both, as do texts whose slots meet (one more that takes the slot lays out anew, in place of the oldest there). A
// pan across a zoomed axis and back shows some hundreds of texts, each measured and drawn: the table holds 4,096.
std::shared_ptr<const kit::TextPainter> layOutChartText(const QString& text, const kit::TextStyle& style,
                                                        std::optional<int> maxLines) {
    struct Entry {
        QString text;
        kit::TextStyle style;
        std::optional<int> maxLines;
        std::shared_ptr<const kit::TextPainter> painter;
    };
    struct Slot {
        std::array<Entry, 4> entries;
        size_t oldest = 0;
    };
    // Never destroyed: fonts must not outlive the application at exit.
    static auto* const table = new std::array<Slot, 1024>();
    Slot& slot = (*table)[qHash(text, size_t(maxLines.value_or(-1))) % table->size()];
    for (const Entry& e : slot.entries)
        if (e.painter && e.maxLines == maxLines && e.text == text && e.style == style) return e.painter;
    Entry& e = slot.entries[slot.oldest];
    slot.oldest = (slot.oldest + 1) % slot.entries.size();
    e = {text, style, maxLines, std::make_shared<const kit::TextPainter>(layOutNow(text, style, maxLines))};
    return e.painter;
}

kit::Size contentSize(const kit::TextPainter& painter) {
    return {painter.maxIntrinsicWidth(), painter.height()};
}

} // namespace

Matrix2 Matrix2::rotation(double radians) {
    const float c = static_cast<float>(std::cos(radians));
    const float s = static_cast<float>(std::sin(radians));
    return {{c, s, -s, c}};
}

int getMaxLinesContent(const std::optional<QString>& text) {
    if (!text || text->isEmpty() || !text->contains(u'\n')) return 1;
    return static_cast<int>(text->count(u'\n')) + 1;
}

kit::Size measureText(const QString& text, const kit::TextStyle& style, std::optional<int> angle) {
    // The colour paints and does not measure: a label measured plain and again in its axis' colour is laid out once.
    kit::TextStyle measured = style;
    measured.color.reset();
    const kit::Size size = contentSize(*layOutChartText(text, measured, std::nullopt));
    if (!angle) return size;
    const kit::Rect r = rotatedTextSize(size, *angle);
    return {r.right - r.left, r.bottom - r.top};
}

kit::Rect rotatedTextSize(kit::Size size, int angle) {
    const kit::Rect box = kit::Rect::fromLTWH(-size.width / 2, -size.height / 2, size.width, size.height);
    const Matrix2 m = Matrix2::rotation(angle * kDegreesToRadians);
    const kit::Offset corners[] = {transform(m, box.topLeft()), transform(m, box.topRight()),
                                   transform(m, box.bottomLeft()), transform(m, box.bottomRight())};
    kit::Rect out{corners[0].dx, corners[0].dy, corners[0].dx, corners[0].dy};
    for (const kit::Offset& c : corners) {
        out.left = std::min(out.left, c.dx);
        out.top = std::min(out.top, c.dy);
        out.right = std::max(out.right, c.dx);
        out.bottom = std::max(out.bottom, c.dy);
    }
    return out;
}

kit::Offset transform(const Matrix2& matrix, kit::Offset point) {
    return vector2ToOffset(matrix * offsetToVector2(point));
}

Vector2 offsetToVector2(kit::Offset point) {
    return {static_cast<float>(point.dx), static_cast<float>(point.dy)};
}

kit::Offset vector2ToOffset(Vector2 v) {
    return {static_cast<double>(v.x), static_cast<double>(v.y)};
}

void drawText(kit::Canvas& canvas, const QString& text, kit::Offset point, const kit::TextStyle& style,
              std::optional<int> angle) {
    const std::shared_ptr<const kit::TextPainter> laidOut = layOutChartText(text, style, getMaxLinesContent(text));
    const kit::TextPainter& painter = *laidOut;
    canvas.save();
    canvas.translate(point.dx, point.dy);
    if (angle && *angle >= 1) {
        canvas.rotate(*angle * kDegreesToRadians);
        const kit::Size size = contentSize(painter);
        painter.paint(canvas, {-size.width / 2, -size.height / 2});
    } else {
        painter.paint(canvas, {0, 0});
    }
    canvas.restore();
}

kit::TextStyle getTextStyle(const std::optional<kit::TextStyle>& textStyle, const TextStyleArgs& args) {
    if (!textStyle)
        return kit::TextStyle{.color = args.fontColor,
                              .fontSize = args.fontSize,
                              .fontWeight = args.fontWeight,
                              .fontStyle = args.fontStyle,
                              .fontFamily = args.fontFamily};
    kit::TextStyle out = *textStyle;
    out.color = (textStyle->color && args.takeFontColorValue != true) ? textStyle->color : args.fontColor;
    if (!out.fontSize) out.fontSize = args.fontSize;
    if (!out.fontWeight) out.fontWeight = args.fontWeight;
    if (!out.fontStyle) out.fontStyle = args.fontStyle;
    if (!out.fontFamily) out.fontFamily = args.fontFamily;
    return out;
}

} // namespace charts
