#pragma once

#include "kit/text/TextSpan.h"

#include <QtGui/QTextLayout>

#include <memory>

namespace kit {

class Canvas;

enum class TextAffinity { upstream, downstream };

struct TextPosition {
    int offset = 0; // UTF-16 units
    TextAffinity affinity = TextAffinity::downstream;
    bool operator==(const TextPosition&) const = default;
};

struct TextBox {
    Rect rect{};
    TextDirection direction = TextDirection::ltr;
    bool operator==(const TextBox&) const = default;
};

struct LineMetrics {
    int lineNumber = 0;
    int start = 0; // first UTF-16 unit of the line
    int end = 0;   // one past the last
    bool hardBreak = false;
    double ascent = 0;
    double descent = 0;
    double height = 0;
    double width = 0;
    double left = 0;
    double baseline = 0; // from the paragraph's top
};

// Size of an inline widget, given before layout; the painter reports where each one goes.
struct PlaceholderDimensions {
    Size size{};
    PlaceholderAlignment alignment = PlaceholderAlignment::bottom;
    std::optional<double> baselineOffset{};
};

// Lays out and paints a span tree over QTextLayout: wrapping at a width, max lines with ellipsis, alignment,
// line heights from the styles, and the measurements views make (sizes, lines, caret offsets, range boxes).
class TextPainter {
public:
    struct Props {
        std::optional<InlineSpan> text{};
        TextAlign textAlign = TextAlign::start;
        TextDirection textDirection = TextDirection::ltr;
        double textScaleFactor = 1;
        std::optional<int> maxLines{};
        std::optional<QString> ellipsis{};
        TextWidthBasis textWidthBasis = TextWidthBasis::parent;
    };
    TextPainter();
    explicit TextPainter(Props props);
    ~TextPainter();
    TextPainter(TextPainter&&) noexcept;
    TextPainter& operator=(TextPainter&&) noexcept;

    const Props& props() const;
    void setText(std::optional<InlineSpan> text);
    void setTextAlign(TextAlign a);
    void setTextDirection(TextDirection d);
    void setTextScaleFactor(double f);
    void setMaxLines(std::optional<int> n);
    void setEllipsis(std::optional<QString> e);
    void setTextWidthBasis(TextWidthBasis b);
    void setPlaceholderDimensions(std::vector<PlaceholderDimensions> dims);

    void layout(double minWidth = 0, double maxWidth = kInfinity);

    // After layout.
    double width() const;
    double height() const;
    Size size() const { return {width(), height()}; }
    double minIntrinsicWidth() const;
    double maxIntrinsicWidth() const;
    bool didExceedMaxLines() const;
    double computeDistanceToActualBaseline(TextBaseline baseline) const;
    double preferredLineHeight() const;
    std::vector<LineMetrics> computeLineMetrics() const;
    // The laid-out text: the span text, or its cut with the ellipsis after.
    QString plainText() const;
    TextPosition getPositionForOffset(Offset offset) const;
    // The caret's top-left for a position, and the caret height there.
    Offset getOffsetForCaret(TextPosition position) const;
    double getFullHeightForCaret(TextPosition position) const;
    std::vector<TextBox> getBoxesForRange(int start, int end) const;
    // Where each inline widget goes, in text order.
    std::vector<Rect> inlinePlaceholderBoxes() const;
    // The word around an offset, as [start, end).
    std::pair<int, int> getWordBoundary(int offset) const;
    // The character under a point, as the offset where it starts; past a line's end, that line's last one.
    int getCharacterAt(Offset offset) const;
    // The tap callback of the span under an offset in the paragraph, if any.
    std::function<void()> tapHandlerAt(Offset offset) const;
    // The cursor of the span under an offset; defer where there is no text.
    MouseCursor mouseCursorAt(Offset offset) const;
    // The visual line holding a caret position, as [start, end) without its line break.
    std::pair<int, int> getLineBoundary(TextPosition position) const;
    // The caret one visual line up (`lines` < 0) or down at horizontal position `x`; past the first or the last
    // line it goes to the start or the end of the text.
    TextPosition getPositionOnLine(TextPosition from, int lines, double x) const;
    // Grapheme steps that never split a surrogate pair or a cluster.
    int nextCaretPosition(int offset) const;
    int previousCaretPosition(int offset) const;

    void paint(Canvas& canvas, Offset offset) const;

    static constexpr double kInfinity = std::numeric_limits<double>::infinity();

private:
    struct Impl;
    void markNeedsLayout();
    // Makes the glyphs of the last layout at hand again.
    void shape() const;
    std::vector<PlaceholderDimensions> placeholders_{};
    std::unique_ptr<Impl> d_{};
};

} // namespace kit
