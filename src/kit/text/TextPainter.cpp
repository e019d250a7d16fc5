/*
 * Turns a tree of styled spans into positioned lines and answers for their sizes, carets,
 * selection boxes, hits and painting. A change of text or scale flattens the tree into one string
 * with a list of runs, and setters mark the layout stale. layout() then breaks the string with
 * QTextLayout, takes line heights from the run styles, cuts for an ellipsis and aligns. It lets
 * the shaped lines go unless glyphs have been asked for before; queries that need them call
 * shape(), which lays out again at the remembered widths. So layout() has to run after a setter,
 * before sizes or positions are read.
 */
#include "kit/text/TextPainter.h"

#include "kit/painting/Canvas.h"
#include "kit/text/FontLibrary.h"

#include <QtCore/QTextBoundaryFinder>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGlyphRun>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRawFont>

#include <cmath>

namespace kit {

namespace {

// Wider than any view, for "no wrapping" layouts.
constexpr double kUnboundedLineWidth = 1e7;
constexpr char16_t kPlaceholderStandIn = 0x4E00;

// A stretch of the flattened text in one style. start and length count UTF-16 units and end() is
// exclusive. placeholder is an index into the placeholder dimensions, or -1 for text. The style is
// borrowed from the painter's props or runStyles, so a run must not be used after those change.
struct StyledRun {
    int start = 0;
    int length = 0;
    // The paragraph's own style or one its painter keeps for this run.
    const TextStyle* style = nullptr;
    QFont font{};
    std::function<void()> onTap{};
    MouseCursor cursor{};
    int placeholder = -1;
    // Set in the paragraph's own style and font, which the layout has without a format of its own.
    bool base = false;
    int end() const { return start + length; }
};

// One line of the paragraph. start and end are offsets into Impl::text, and end counts the
// separator of a hard break. The baseline lies at top + ascent, both taken from the run styles and
// not from Qt's line. Once the shapes are released `line` is empty and the numbers alone can be
// read.
struct LaidLine {
    QTextLine line{};
    int start = 0;
    int end = 0;
    // Also true for a line that reaches the end of the text, since nothing follows it.
    bool hardBreak = false;
    double top = 0;
    double ascent = 0;
    double descent = 0;
    double left = 0;
    // The line's natural width, kept while its shapes are let go of.
    double width = 0;
    double height() const { return ascent + descent; }
};

QFontMetricsF metricsOf(const QFont& f) {
    // Uses the device that makeLayout() gives to QTextLayout, so these numbers go with the shaped
    // text.
    return QFontMetricsF(f, LayoutDevice::instance());
}

struct VerticalMetrics {
    double ascent = 0;
    double descent = 0;
};

// The ascent and descent of a font, remembered for the last font asked about: most lines of a page are in one
// font, and each question finds the font's engine anew. Fonts loaded since make it ask again.
VerticalMetrics verticalMetricsOf(const QFont& f) {
    // Kept past the end of the application, whose font caches a font must not outlive.
    static QFont* last = nullptr;
    static VerticalMetrics metrics{};
    static std::uint64_t generation = 0;
    const std::uint64_t now = FontLibrary::instance().generation();
    if (!last || generation != now || !(*last == f)) {
        const QFontMetricsF fm = metricsOf(f);
        metrics = {fm.ascent(), fm.descent()};
        if (last)
            *last = f;
        else
            last = new QFont(f);
        generation = now;
    }
    return metrics;
}

// The height a line of `style` in `font` asks for: its height factor of the font size, else the font's own.
double preferredHeight(const TextStyle& style, const QFont& font, const VerticalMetrics& metrics) {
    // A factor of 1.5 at 20 points gives 30, whatever the font's metrics. Without a factor, an
    // ascent of 15 and a descent of 5 give 20.
    return style.height ? *style.height * font.pointSizeF() : metrics.ascent + metrics.descent;
}

// The styles of a paragraph's runs but its own, kept once each.
using RunStyles = std::vector<std::unique_ptr<const TextStyle>>;

// Each style has a heap allocation of its own, so the pointer handed out stays good while the
// vector grows. It ends when flatten() clears the vector.
const TextStyle* keep(RunStyles& styles, TextStyle style) {
    styles.push_back(std::make_unique<const TextStyle>(std::move(style)));
    return styles.back().get();
}

// `baseStyle` and `base` are the paragraph's own style and font when `span` is the top span, whose style they are.
void flattenSpan(const InlineSpan& span, const TextStyle& parent, double scale, QString& text,
                 std::vector<StyledRun>& runs, RunStyles& styles, int& placeholders, const TextStyle* baseStyle,
                 const QFont* base) {
    if (auto* w = span.widgetSpan()) {
        // A widget takes one UTF-16 unit of the text. Its number is its place among the widgets in
        // depth-first order, and setPlaceholderDimensions() has to receive the sizes in that same
        // order.
        StyledRun r{.start = int(text.size()), .length = 1, .style = keep(styles, parent.merge(w->style))};
        r.font = r.style->toQFont(scale);
        r.placeholder = placeholders++;
        text += QChar(kPlaceholderChar);
        runs.push_back(std::move(r));
        return;
    }
    const TextSpan& t = *span.textSpan();
    const TextStyle style = parent.merge(t.style);
    if (!t.text.isEmpty()) {
        // A span without text of its own adds no run, so the runs made here have a length above
        // zero and follow one another without gaps.
        StyledRun r{.start = int(text.size()),
                    .length = int(t.text.size()),
                    .style = base ? baseStyle : keep(styles, style),
                    .base = base != nullptr};
        r.font = base ? *base : style.toQFont(scale);
        r.onTap = t.onTap;
        r.cursor = t.mouseCursor;
        QString piece = t.text;
        // QTextLayout starts a new line at a line separator but not at a plain newline. One unit
        // replaces one unit, so the length taken above and the offsets after it stay right;
        // plainText() turns the separators back.
        piece.replace(QLatin1Char('\n'), QChar::LineSeparator);
        text += piece;
        runs.push_back(std::move(r));
    }
    // Children get no base style or font, so they keep a merged style of their own and are not
    // marked base, even where they look like the top span.
    for (const auto& c : t.children)
        flattenSpan(c, style, scale, text, runs, styles, placeholders, nullptr, nullptr);
}

// The font of a painter without text, as every view's paragraph starts: made once, and kept past the end of the
// application, whose font caches a font must not outlive.
const QFont& plainFont() {
    static const QFont* font = new QFont(TextStyle{}.toQFont(1));
    return *font;
}

// The style of a paragraph whose text has none.
const TextStyle& plainStyle() {
    static const TextStyle style{};
    return style;
}

// Qt's breaking at word boundaries measures a word again from its start for every line it fills, so a word many
// lines long costs the square of its length. A text with a word that long (never prose: a blob, a hash, hostile
// input) is broken anywhere, which is linear and what the word-boundary breaking did to that word anyway.
constexpr qsizetype kLongestWordBrokenAtBoundaries = 2000;

// Walks the places where a line may break and looks for a gap above the limit: breaks at 30 and
// 2040 are 2010 apart, which is too long, while a gap of exactly 2000 passes. The end of the text
// counts as a boundary, so the last word is tested inside the loop as well.
bool hasOverlongWord(const QString& text) {
    if (text.size() <= kLongestWordBrokenAtBoundaries) return false;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype last = 0;
    for (qsizetype at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
        if (at - last > kLongestWordBrokenAtBoundaries) return true;
        last = at;
    }
    return false;
}

} // namespace

// Holds the inputs (props), their flattened form (source and sourceRuns) and the outcome of the
// last layout. `runs` points at a member of this same object, and baseStyle may point into props,
// so an Impl must stay at one address. The painter's unique_ptr sees to that when the painter is
// moved.
struct TextPainter::Impl {
    Props props{};
    QString source{};
    std::vector<StyledRun> sourceRuns{};
    // The top span's style, which its props keep.
    const TextStyle* baseStyle = &plainStyle();
    QFont baseFont{};
    RunStyles runStyles{};

    // The source holds a word that is broken anywhere rather than at boundaries.
    bool overlongWord = false;
    // The text as laid out: the source, or its beginning followed by the ellipsis. Line and caret
    // offsets refer to this string.
    QString text{};
    // The runs laid out: the source's, or those of the text cut for an ellipsis.
    const std::vector<StyledRun>* runs = &sourceRuns;
    std::vector<StyledRun> cutRuns{};
    std::unique_ptr<QTextLayout> layout{};
    std::vector<LaidLine> lines{};
    std::vector<Rect> placeholderBoxes{};
    double width = 0;
    double height = 0;
    bool exceeded = false;
    bool laidOut = false;
    // The widths of the last layout.
    double laidMin = 0;
    double laidMax = 0;
    // Once the glyphs were asked for (painted, hit, a caret placed), the shaped layout is kept with the measures.
    bool keepShaped = false;

    // Measured text lets its shaped layout go until something needs the glyphs, so that text out of view holds
    // only its measures.
    void releaseShapes() {
        // A QTextLine refers to its layout's data, so the handles are emptied before the layout
        // goes. Nothing may ask a line for positions or glyphs until ensureShaped() has run.
        for (auto& ll : lines)
            ll.line = QTextLine();
        layout.reset();
    }
    // Shapes the text again as it was last laid out; the measures come out the same.
    void ensureShaped(TextPainter& owner) {
        // Set before the early return, so that the next layout() keeps its shapes even if there is
        // nothing to shape yet. Without it the call below would release the shapes again at its
        // end.
        keepShaped = true;
        if (layout || !laidOut) return;
        // layout() returns at once when it is laid out at the same widths; clearing the flag
        // forces the pass.
        laidOut = false;
        owner.layout(laidMin, laidMax);
    }
    // Empty means not computed yet. New text or scale and new placeholder sizes clear both widths,
    // while a change of alignment or line limit leaves them, as neither depends on it.
    mutable std::optional<double> minIntrinsic{};
    mutable std::optional<double> maxIntrinsic{};
    // The preferred line height, found while measuring lines in the paragraph's font.
    mutable std::optional<double> lineHeight{};

    // Flattens the props' text into runs.
    void flatten() {
        source.clear();
        sourceRuns.clear();
        runStyles.clear();
        // The old pointer may lead into a span that setText() has already replaced, so it is set
        // anew before a run can take it over.
        baseStyle = &plainStyle();
        if (props.text)
            if (auto* t = props.text->textSpan(); t && t->style) baseStyle = &*t->style;
        baseFont = props.text || props.textScaleFactor != 1 ? baseStyle->toQFont(props.textScaleFactor) : plainFont();
        int placeholders = 0;
        if (props.text)
            flattenSpan(*props.text, TextStyle{}, props.textScaleFactor, source, sourceRuns, runStyles, placeholders,
                        baseStyle, &baseFont);
        overlongWord = hasOverlongWord(source);
        minIntrinsic.reset();
        maxIntrinsic.reset();
        lineHeight.reset();
    }

    std::unique_ptr<QTextLayout> makeLayout(const QString& s, const std::vector<StyledRun>& rs,
                                            const std::vector<PlaceholderDimensions>& dims, QTextOption::WrapMode wrap,
                                            Qt::Alignment align, TextDirection dir) const {
        // Qt sizes U+FFFC only inside documents: lay out an ideograph (breakable on both sides) in its place,
        // sized to the widget's width and never drawn.
        QString shaped = s;
        // One unit stands in for one unit, so the run offsets hold for the shaped string as they
        // do for `s`.
        for (const auto& r : rs)
            if (r.placeholder >= 0) shaped[r.start] = QChar(kPlaceholderStandIn);
        auto l = std::make_unique<QTextLayout>(shaped, baseFont, LayoutDevice::instance());
        QTextOption opt;
        opt.setWrapMode(wrap);
        opt.setAlignment(align);
        opt.setTextDirection(dir == TextDirection::rtl ? Qt::RightToLeft : Qt::LeftToRight);
        opt.setUseDesignMetrics(true);
        l->setTextOption(opt);
        // Text all in the paragraph's font shapes alike without formats, which cost as much again as its shaping.
        if (std::all_of(rs.begin(), rs.end(), [](const StyledRun& r) { return r.base; })) return l;
        QList<QTextLayout::FormatRange> formats;
        for (const auto& r : rs) {
            QTextLayout::FormatRange f{.start = r.start, .length = r.length, .format = {}};
            QFont font = r.font;
            if (r.placeholder >= 0) {
                // The stand-in ideograph is one em wide: its size is the widget's width.
                const double w = r.placeholder < int(dims.size()) ? dims[size_t(r.placeholder)].size.width : 0;
                // Qt takes no point size of zero, so a widget without width, or one whose size has
                // not been given, gets 0.01. A widget 40 wide gets an ideograph of 40 points.
                font.setPointSizeF(std::max(0.01, w));
            }
            f.format.setFont(font);
            formats << f;
        }
        l->setFormats(formats);
        return l;
    }

    // The longest line with the given wrapping at the given width.
    double longestLine(QTextOption::WrapMode wrap, double lineWidth,
                       const std::vector<PlaceholderDimensions>& dims) const {
        // Shapes the whole source in a layout of its own, so maxLines and the ellipsis play no
        // part and the current lines stay untouched. With WordWrap and width 0 a line holds one
        // unbreakable piece, so the text "a long word" gives the width of its widest word. With
        // NoWrap a line runs to the next separator.
        auto l = makeLayout(source, sourceRuns, dims, wrap, Qt::AlignLeft, TextDirection::ltr);
        l->beginLayout();
        double longest = 0;
        for (QTextLine line = l->createLine(); line.isValid(); line = l->createLine()) {
            line.setLineWidth(lineWidth);
            longest = std::max(longest, line.naturalTextWidth());
        }
        l->endLayout();
        return longest;
    }

    const StyledRun* runAt(int offset) const {
        // Null for an offset at or past the end of the last run, which includes any offset in an
        // empty text. To find the run before a caret, ask for the offset less one.
        for (const auto& r : *runs)
            if (offset >= r.start && offset < r.end()) return &r;
        return nullptr;
    }
    // The run under a point of the laid-out paragraph.
    const StyledRun* runAtPoint(Offset offset) const;
    // The line under a height: the first above the text, the last below it.
    const LaidLine* lineAt(double y) const;

    // Ascent and descent of a line from its runs' styles; inline widgets make room for themselves.
    void measureLine(LaidLine& ll, const std::vector<PlaceholderDimensions>& dims) const {
        // Text on the line sets ascent and descent first, a line without text then borrows a font,
        // and widgets widen the result last. That order matters, because top, bottom and middle
        // alignment work from the ascent and descent gathered so far.
        double a = 0, d = 0;
        bool any = false;
        std::vector<const StyledRun*> boxes;
        auto addText = [&](const StyledRun& r) {
            const VerticalMetrics fm = verticalMetricsOf(r.font);
            double ra = fm.ascent, rd = fm.descent;
            // Left to runs in the paragraph's own style, because preferredLineHeight() answers for
            // that style and reads this same cache.
            if (r.base && !lineHeight) lineHeight = preferredHeight(*r.style, r.font, fm);
            if (r.style->height) {
                const double want = *r.style->height * r.font.pointSizeF();
                // One factor for both keeps their ratio while they add up to the wanted height. An
                // ascent of 15 and a descent of 5 with 30 wanted give 1.5, so 22.5 and 7.5. The
                // floor of 1e-6 avoids a division by zero for a font without height.
                const double k = want / std::max(1e-6, ra + rd);
                ra *= k;
                rd *= k;
            }
            a = std::max(a, ra);
            d = std::max(d, rd);
            any = true;
        };
        for (const auto& r : *runs) {
            if (r.end() <= ll.start || r.start >= std::max(ll.end, ll.start + 1)) continue;
            if (r.placeholder >= 0)
                boxes.push_back(&r);
            else
                addText(r);
        }
        // A line without text takes the font of the text run just before it, so the empty line
        // after a final separator is as tall as the text above. In "abc" plus a separator that
        // line starts at 4 and finds the run at 3. Failing that, the paragraph's own style serves,
        // unless widgets are there to give the line its height.
        if (!any) {
            const StyledRun* prev = ll.start > 0 ? runAt(ll.start - 1) : nullptr;
            if (prev && prev->placeholder < 0)
                addText(*prev);
            else if (boxes.empty())
                addText(StyledRun{.style = baseStyle, .font = baseFont, .base = true});
        }
        for (const auto* r : boxes) {
            // A widget whose size has not been given adds no height to the line.
            if (r->placeholder >= int(dims.size())) continue;
            const auto& p = dims[size_t(r->placeholder)];
            const double h = p.size.height;
            switch (p.alignment) {
            case PlaceholderAlignment::baseline: {
                // A box 30 high with its baseline at 22 asks for an ascent of 22 and a descent of
                // 8. Without a known baseline the box stands on the line's baseline and asks for
                // no descent.
                const double b = p.baselineOffset.value_or(h);
                a = std::max(a, b);
                d = std::max(d, h - b);
                break;
            }
            case PlaceholderAlignment::aboveBaseline:
                a = std::max(a, h);
                break;
            case PlaceholderAlignment::belowBaseline:
                d = std::max(d, h);
                break;
            case PlaceholderAlignment::top:
                // The box hangs from the line's top, so what the ascent does not cover falls to
                // the descent: 30 high under an ascent of 20 needs 10. Bottom alignment does the
                // same the other way round.
                d = std::max(d, h - a);
                break;
            case PlaceholderAlignment::bottom:
                a = std::max(a, h - d);
                break;
            case PlaceholderAlignment::middle:
                if (!any) {
                    // On a line of its own the box's middle is still the middle of its style's letters, so that
                    // the line's baseline lines up with text beside it (a small box may float above the baseline).
                    const QFontMetricsF fm = metricsOf(r->font);
                    // How far the letters' middle lies above the baseline. With a font ascent of
                    // 15 and a descent of 5 it is 5, so a box 30 high gets 20 above the baseline
                    // and 10 below. A box 6 high gets 8 and -2; that negative descent is why the
                    // first box assigns its values, where a maximum with the initial 0 would lose
                    // it.
                    const double mid = (fm.ascent() - fm.descent()) / 2;
                    a = r == boxes.front() ? h / 2 + mid : std::max(a, h / 2 + mid);
                    d = r == boxes.front() ? h / 2 - mid : std::max(d, h / 2 - mid);
                } else if (a + d < h) {
                    // The shortfall goes in equal parts above and below. An ascent of 15 and a
                    // descent of 5 with a box of 30 become 20 and 10, and the middle of the line
                    // stays 5 above the baseline.
                    const double grow = (h - a - d) / 2;
                    a += grow;
                    d += grow;
                }
                break;
            }
        }
        ll.ascent = a;
        ll.descent = d;
    }

    void placeholderRects(const std::vector<PlaceholderDimensions>& dims) {
        placeholderBoxes.clear();
        // Boxes come out in placeholder order. Widgets beyond the cut, beyond the last line or
        // without a size get none, and these can only be the last ones, so box i still belongs to
        // placeholder i. The list may be shorter than `dims`.
        for (const auto& r : *runs) {
            if (r.placeholder < 0 || r.placeholder >= int(dims.size())) continue;
            const auto& p = dims[size_t(r.placeholder)];
            for (const auto& ll : lines) {
                if (r.start < ll.start || r.start >= std::max(ll.end, ll.start + 1)) continue;
                const double x = ll.line.cursorToX(r.start);
                const double base = ll.top + ll.ascent;
                const double h = p.size.height;
                // The alignments match those in measureLine(), which made the room; a change to
                // one switch needs the same change in the other.
                double y = base - h;
                switch (p.alignment) {
                case PlaceholderAlignment::baseline:
                    y = base - p.baselineOffset.value_or(h);
                    break;
                case PlaceholderAlignment::aboveBaseline:
                    y = base - h;
                    break;
                case PlaceholderAlignment::belowBaseline:
                    y = base;
                    break;
                case PlaceholderAlignment::top:
                    y = ll.top;
                    break;
                case PlaceholderAlignment::bottom:
                    y = ll.top + ll.height() - h;
                    break;
                case PlaceholderAlignment::middle:
                    y = ll.top + (ll.height() - h) / 2;
                    break;
                }
                placeholderBoxes.push_back(Rect::fromLTWH(x, y, p.size.width, h));
                break;
            }
        }
    }

    // One pass of line breaking at `lineWidth`; returns whether any line wrapped softly.
    bool breakLines(double lineWidth, bool wrap, std::optional<int> maxLines, Qt::Alignment align, TextDirection dir,
                    const std::vector<PlaceholderDimensions>& dims) {
        const QTextOption::WrapMode mode = !wrap          ? QTextOption::NoWrap
                                           : overlongWord ? QTextOption::WrapAnywhere
                                                          : QTextOption::WrapAtWordBoundaryOrAnywhere;
        // Works on `text` and `*runs`, so the caller sets both first. The lines of the pass before
        // belong to the layout replaced here and are dropped right after.
        layout = makeLayout(text, *runs, dims, mode, align, dir);
        lines.clear();
        exceeded = false;
        bool soft = false;
        layout->beginLayout();
        while (true) {
            // Tested before a line is made, so a text that just fills its last allowed line does
            // not count as cut. With a limit of 2 and 10 units of text, a second line that ends at
            // 10 leaves `exceeded` false, and one that ends at 7 sets it. A limit of 0 makes no
            // lines at all.
            if (maxLines && int(lines.size()) >= *maxLines) {
                exceeded = lines.empty() ? !text.isEmpty() : lines.back().end < int(text.size());
                break;
            }
            QTextLine line = layout->createLine();
            if (!line.isValid()) break;
            // Qt needs a width even for a line that does not wrap, and a negative one is raised to
            // 0.
            line.setLineWidth(wrap ? std::max(0.0, lineWidth) : kUnboundedLineWidth);
            LaidLine ll{.line = line, .start = line.textStart(), .end = line.textStart() + line.textLength()};
            // The test for the end comes first, which also keeps an empty text, whose one line
            // ends at 0, from being read at index -1.
            ll.hardBreak = ll.end >= int(text.size()) || text.at(ll.end - 1) == QChar::LineSeparator;
            if (!ll.hardBreak) soft = true;
            lines.push_back(ll);
        }
        layout->endLayout();
        // Lines are stacked by the heights from measureLine(), not by Qt's own: heights of 20 and
        // 30 put the tops at 0 and 20 and make the paragraph 50 high.
        double y = 0;
        for (auto& ll : lines) {
            measureLine(ll, dims);
            ll.top = y;
            y += ll.height();
        }
        height = y;
        // Text cut off by the line limit counts as wrapped too, so that layout() gives such a
        // paragraph the full width.
        return soft || exceeded;
    }
};

TextPainter::TextPainter()
    : TextPainter(Props{}) {}

TextPainter::TextPainter(Props props)
    : d_(std::make_unique<Impl>()) {
    // The props take their final place before flatten(), which keeps a pointer to the top span's
    // style inside them.
    d_->props = std::move(props);
    d_->flatten();
}

const TextPainter::Props& TextPainter::props() const {
    return d_->props;
}

// Defaulted here because destroying the unique_ptr needs the complete Impl.
TextPainter::~TextPainter() = default;
TextPainter::TextPainter(TextPainter&&) noexcept = default;
TextPainter& TextPainter::operator=(TextPainter&&) noexcept = default;

void TextPainter::shape() const {
    // The cast lets const queries run layout(), which changes what d_ points to and not the
    // painter's own members.
    d_->ensureShaped(const_cast<TextPainter&>(*this));
}

void TextPainter::markNeedsLayout() {
    // The old lines and sizes stay readable until the next layout(). shape() does not bring them
    // up to date while this flag is off; the caller has to give the widths again through layout().
    d_->laidOut = false;
}

void TextPainter::setText(std::optional<InlineSpan> text) {
    d_->props.text = std::move(text);
    // The runs borrow styles from the old text, so they are rebuilt now and not at the next
    // layout. The intrinsic widths can then be asked for without a layout.
    d_->flatten();
    markNeedsLayout();
}

void TextPainter::setTextAlign(TextAlign a) {
    d_->props.textAlign = a;
    markNeedsLayout();
}

void TextPainter::setTextDirection(TextDirection dir) {
    d_->props.textDirection = dir;
    markNeedsLayout();
}

void TextPainter::setTextScaleFactor(double f) {
    if (d_->props.textScaleFactor == f) return;
    d_->props.textScaleFactor = f;
    // Fonts are stored in the runs at their scaled size, so a new factor needs new runs.
    d_->flatten();
    markNeedsLayout();
}

void TextPainter::setMaxLines(std::optional<int> n) {
    d_->props.maxLines = n;
    markNeedsLayout();
}

void TextPainter::setEllipsis(std::optional<QString> e) {
    d_->props.ellipsis = std::move(e);
    markNeedsLayout();
}

void TextPainter::setTextWidthBasis(TextWidthBasis b) {
    d_->props.textWidthBasis = b;
    markNeedsLayout();
}

void TextPainter::setPlaceholderDimensions(std::vector<PlaceholderDimensions> dims) {
    // Text without widgets keeps its layout here. Other lists are not compared, so handing in the
    // same sizes again still costs a new layout.
    if (dims.empty() && placeholders_.empty()) return;
    placeholders_ = std::move(dims);
    d_->minIntrinsic.reset();
    d_->maxIntrinsic.reset();
    markNeedsLayout();
}

void TextPainter::layout(double minWidth, double maxWidth) {
    Impl& d = *d_;
    // Nothing changed since the last layout at these widths: it stands.
    if (d.laidOut && d.laidMin == minWidth && d.laidMax == maxWidth) return;
    const bool wrap = std::isfinite(maxWidth);
    const TextDirection dir = d_->props.textDirection;
    // Goes back to the whole source, as the last pass may have left a cut text with an ellipsis.
    d.text = d.source;
    d.runs = &d.sourceRuns;
    d.cutRuns = {};
    // Broken left-aligned whatever alignment was asked for: the shift depends on the paragraph's
    // width, which is known only after the lines are.
    bool soft = d.breakLines(maxWidth, wrap, d_->props.maxLines, Qt::AlignLeft, dir, placeholders_);

    if (d.exceeded && d_->props.ellipsis && !d.lines.empty()) {
        // Cut the last line where the rest of it and the ellipsis fit, at a grapheme boundary.
        const LaidLine& last = d.lines.back();
        int cut = last.end;
        // The ellipsis goes before a separator, not after it. For "ab", a separator and "cd" on
        // one line, the line ends at 3 and the cut starts from 2.
        if (cut > last.start && d.text.at(cut - 1) == QChar::LineSeparator) --cut;
        const double limit = wrap ? maxWidth : kUnboundedLineWidth;
        auto fits = [&](int k) {
            // The ellipsis is measured in the font of the character before the cut, which is also
            // the font it will take over.
            const StyledRun* r = d.runAt(std::max(0, k - 1));
            const QFont f = r ? r->font : d.baseFont;
            const double w = last.line.cursorToX(k) - last.line.cursorToX(last.start);
            return w + metricsOf(f).horizontalAdvance(*d_->props.ellipsis) <= limit;
        };
        // With a limit of 100 and an ellipsis 12 wide, a cut at 95 fails (107) and one at 87
        // passes (99). The search stops at the start of the line even if the ellipsis alone is too
        // wide, so the lines above stay whole.
        while (cut > last.start && !fits(cut))
            cut = d.layout->previousCursorPosition(cut);
        // The second pass sees the shortened text and may find that it fits, so the flag is put
        // back after it.
        const bool exceeded = true;
        d.cutRuns = d.sourceRuns;
        // Runs that begin at or after the cut go, and one that reaches across it is shortened: a
        // cut at 7 turns a run from 4 of length 6 into one of length 3.
        std::erase_if(d.cutRuns, [cut](const StyledRun& r) { return r.start >= cut; });
        for (auto& r : d.cutRuns)
            r.length = std::min(r.length, cut - r.start);
        // The ellipsis copies the last run left, tap handler and cursor included, so it looks and
        // acts like the text before it. Setting the placeholder to -1 makes it text even when that
        // run was a widget.
        StyledRun tail =
            d.cutRuns.empty() ? StyledRun{.style = d.baseStyle, .font = d.baseFont, .base = true} : d.cutRuns.back();
        tail.start = cut;
        tail.length = int(d_->props.ellipsis->size());
        tail.placeholder = -1;
        d.text = d.text.left(cut) + *d_->props.ellipsis;
        d.cutRuns.push_back(tail);
        d.runs = &d.cutRuns;
        // breakLines() stands to the left of the || so that it runs although `soft` is already
        // true from the first pass.
        soft = d.breakLines(maxWidth, wrap, d_->props.maxLines, Qt::AlignLeft, dir, placeholders_) || soft;
        d.exceeded = exceeded;
    }

    double longest = 0;
    for (const auto& ll : d.lines)
        longest = std::max(longest, ll.line.naturalTextWidth());
    // With a minimum of 50 and a maximum of 200, a single line of 80 gives 80, one of 30 gives 50,
    // and wrapped text gives 200. longestLine takes the bare line width and is not held to the
    // minimum. The upper bound is raised to the minimum if need be, because std::clamp needs its
    // bounds in order.
    if (d_->props.textWidthBasis == TextWidthBasis::longestLine)
        d.width = longest;
    else
        d.width = std::clamp(soft && wrap ? maxWidth : longest, minWidth, std::max(minWidth, maxWidth));

    TextAlign align = d_->props.textAlign;
    if (align == TextAlign::start) align = dir == TextDirection::ltr ? TextAlign::left : TextAlign::right;
    if (align == TextAlign::end) align = dir == TextDirection::ltr ? TextAlign::right : TextAlign::left;
    if (align == TextAlign::justify) {
        // Qt stretches the gaps to the width it is given, so this pass has to wait for the final
        // width. The other alignments just shift finished lines.
        d.breakLines(d.width, wrap, d_->props.maxLines, Qt::AlignJustify, dir, placeholders_);
        d.exceeded = d.exceeded || soft;
        if (dir == TextDirection::rtl) align = TextAlign::right;
    }
    for (auto& ll : d.lines) {
        ll.width = ll.line.naturalTextWidth();
        const double free = d.width - ll.width;
        const bool justified = d_->props.textAlign == TextAlign::justify && !ll.hardBreak;
        ll.left = justified ? 0 : align == TextAlign::right ? free : align == TextAlign::center ? free / 2 : 0;
        // Qt draws the baseline its own ascent below the line's y, so the difference of the two
        // ascents brings it to ours. With a top of 0, an ascent of 22.5 and Qt's 15, y is 7.5 and
        // the baseline falls at 22.5.
        ll.line.setPosition(QPointF(ll.left, ll.top + ll.ascent - ll.line.ascent()));
    }
    // Comes after the loop, because cursorToX() includes the position a line was just given, and
    // before the shapes are let go.
    d.placeholderRects(placeholders_);
    d.laidOut = true;
    d.laidMin = minWidth;
    d.laidMax = maxWidth;
    if (!d.keepShaped) d.releaseShapes();
}

double TextPainter::width() const {
    return d_->width;
}

double TextPainter::height() const {
    return d_->height;
}

double TextPainter::minIntrinsicWidth() const {
    if (!d_->minIntrinsic) d_->minIntrinsic = d_->longestLine(QTextOption::WordWrap, 0, placeholders_);
    return *d_->minIntrinsic;
}

double TextPainter::maxIntrinsicWidth() const {
    if (!d_->maxIntrinsic) d_->maxIntrinsic = d_->longestLine(QTextOption::NoWrap, kUnboundedLineWidth, placeholders_);
    return *d_->maxIntrinsic;
}

bool TextPainter::didExceedMaxLines() const {
    return d_->exceeded;
}

double TextPainter::computeDistanceToActualBaseline(TextBaseline baseline) const {
    // There are no lines before the first layout() or with a line limit of 0.
    if (d_->lines.empty()) return 0;
    const LaidLine& first = d_->lines.front();
    // Ideographic baseline sits at the bottom of the em box.
    return baseline == TextBaseline::alphabetic ? first.ascent : first.ascent + first.descent * 0.5;
}

double TextPainter::preferredLineHeight() const {
    // measureLine() may have filled this already. Both go through preferredHeight() with the
    // paragraph's own style and font, so the answer does not depend on which came first.
    if (!d_->lineHeight)
        d_->lineHeight = preferredHeight(*d_->baseStyle, d_->baseFont, verticalMetricsOf(d_->baseFont));
    return *d_->lineHeight;
}

std::vector<LineMetrics> TextPainter::computeLineMetrics() const {
    // Reads kept numbers alone, so asking does not shape the text again.
    std::vector<LineMetrics> out;
    int n = 0;
    for (const auto& ll : d_->lines)
        out.push_back({.lineNumber = n++,
                       .start = ll.start,
                       .end = ll.end,
                       .hardBreak = ll.hardBreak,
                       .ascent = ll.ascent,
                       .descent = ll.descent,
                       .height = ll.height(),
                       .width = ll.width,
                       .left = ll.left,
                       .baseline = ll.top + ll.ascent});
    return out;
}

QString TextPainter::plainText() const {
    // This is the laid-out text, ellipsis included and empty before the first layout(). Widgets
    // stay in it as one unit each, so offsets from the other queries fit the string.
    QString s = d_->text;
    s.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return s;
}

namespace {

// The line a caret position sits on: at a soft break, upstream stays on the line before.
size_t lineIndexOf(const std::vector<LaidLine>& lines, int offset, TextAffinity affinity) {
    // With a soft break between [0, 5) and [5, 9), offset 5 belongs to the first line when
    // upstream and to the second when downstream. After a hard break it goes to the second either
    // way. An empty list also gives 0, so callers test for that before they use the index.
    for (size_t i = 0; i < lines.size(); ++i) {
        const LaidLine& ll = lines[i];
        const bool last = i + 1 == lines.size();
        if (offset >= ll.start &&
            (offset < ll.end || last || (offset == ll.end && affinity == TextAffinity::upstream && !ll.hardBreak)))
            return i;
    }
    return lines.empty() ? 0 : lines.size() - 1;
}

// The caret nearest to `x` on a line. Qt never answers a soft-wrapped line's end, which the caret may hold
// (upstream), so the last character's right half gives that end.
int cursorAt(const LaidLine& ll, const QTextLayout& layout, const QString& text, double x) {
    int pos = ll.line.xToCursor(x);
    // The second test holds when the character at `pos` is the line's last. If that character
    // spans 90 to 100, a point at 96 lies past its middle at 95 and gives the line's end.
    if (!ll.hardBreak && pos < ll.end && layout.nextCursorPosition(pos) >= ll.end &&
        x >= (ll.line.cursorToX(pos) + ll.line.cursorToX(ll.end)) / 2)
        pos = ll.end;
    // A click past a hard break lands before the break, not on the next line.
    if (pos == ll.end && pos > ll.start && text.at(pos - 1) == QChar::LineSeparator) --pos;
    return pos;
}

} // namespace

const LaidLine* TextPainter::Impl::lineAt(double y) const {
    if (lines.empty()) return nullptr;
    if (y < 0) return &lines.front();
    for (const auto& ll : lines)
        if (y >= ll.top && y < ll.top + ll.height()) return &ll;
    return &lines.back();
}

TextPosition TextPainter::getPositionForOffset(Offset offset) const {
    shape();
    const auto& lines = d_->lines;
    if (lines.empty()) return {};
    const LaidLine* hit = d_->lineAt(offset.dy);
    const int pos = cursorAt(*hit, *d_->layout, d_->text, offset.dx);
    // The end of this line and the start of the next share one offset; upstream tells
    // lineIndexOf() to keep the caret on this line. On the last line there is nothing to tell
    // apart.
    const bool upstream = pos == hit->end && &lines.back() != hit && !hit->hardBreak;
    return {pos, upstream ? TextAffinity::upstream : TextAffinity::downstream};
}

Offset TextPainter::getOffsetForCaret(TextPosition position) const {
    shape();
    const auto& lines = d_->lines;
    if (lines.empty()) return {};
    // An offset left over from a longer text lands at the end.
    const int o = std::clamp(position.offset, 0, int(d_->text.size()));
    const LaidLine& ll = lines[lineIndexOf(lines, o, position.affinity)];
    // x already includes the line's alignment. y is the top of the line, to go with the height
    // from getFullHeightForCaret().
    return {ll.line.cursorToX(o), ll.top};
}

std::pair<int, int> TextPainter::getLineBoundary(TextPosition position) const {
    shape();
    const auto& lines = d_->lines;
    if (lines.empty()) return {0, 0};
    const int o = std::clamp(position.offset, 0, int(d_->text.size()));
    const LaidLine& ll = lines[lineIndexOf(lines, o, position.affinity)];
    // Leaves the separator out, as a caret behind it would stand on the next line. For "ab", a
    // separator and "cd", offset 1 gives (0, 2).
    int end = ll.end;
    if (end > ll.start && d_->text.at(end - 1) == QChar::LineSeparator) --end;
    return {ll.start, end};
}

TextPosition TextPainter::getPositionOnLine(TextPosition from, int lines, double x) const {
    shape();
    const auto& all = d_->lines;
    const int length = int(d_->text.size());
    if (all.empty()) return {lines < 0 ? 0 : length};
    const long target = long(lineIndexOf(all, std::clamp(from.offset, 0, length), from.affinity)) + lines;
    if (target < 0) return {0};
    if (target >= long(all.size())) return {length};
    const LaidLine& ll = all[size_t(target)];
    const int pos = cursorAt(ll, *d_->layout, d_->text, x);
    const bool upstream = pos == ll.end && !ll.hardBreak;
    return {pos, upstream ? TextAffinity::upstream : TextAffinity::downstream};
}

double TextPainter::getFullHeightForCaret(TextPosition position) const {
    shape();
    const auto& lines = d_->lines;
    if (lines.empty()) return preferredLineHeight();
    const int o = std::clamp(position.offset, 0, int(d_->text.size()));
    return lines[lineIndexOf(lines, o, position.affinity)].height();
}

namespace {

// True for right-to-left letters and for the marks that open a right-to-left embedding, override
// or isolate. Digits, spaces and punctuation are not counted.
bool isRightToLeft(QChar c) {
    const auto d = c.direction();
    return d == QChar::DirR || d == QChar::DirAL || d == QChar::DirRLE || d == QChar::DirRLO || d == QChar::DirRLI;
}

} // namespace

std::vector<TextBox> TextPainter::getBoxesForRange(int start, int end) const {
    shape();
    std::vector<TextBox> out;
    // The ends may come in either order, as the base and extent of a selection do.
    if (start > end) std::swap(start, end);
    const QString& text = d_->text;
    for (const auto& ll : d_->lines) {
        const int s = std::max(start, ll.start);
        const int e = std::min(end, ll.end);
        // Lines outside the range add nothing, so a collapsed range gives no box.
        if (s >= e) continue;
        const double top = ll.top, bottom = ll.top + ll.height();
        // A right-to-left paragraph takes the longer way even without such letters, since its
        // pieces may be reordered on screen. Otherwise one box between the two caret positions
        // covers the line's share.
        bool mixed = d_->props.textDirection == TextDirection::rtl;
        for (int i = s; i < e && !mixed; ++i)
            mixed = isRightToLeft(text.at(i));
        if (!mixed) {
            const double x1 = ll.line.cursorToX(s), x2 = ll.line.cursorToX(e);
            out.push_back({Rect::fromLTRB(std::min(x1, x2), top, std::max(x1, x2), bottom), TextDirection::ltr});
            continue;
        }
        // Runs of either direction sit apart on screen: one box per stretch of one direction (neutral characters
        // go with the stretch before them) from its glyphs, joined where they touch.
        const size_t first = out.size();
        for (int i = s; i < e;) {
            const bool rtl = isRightToLeft(text.at(i));
            // Finds the end of the stretch. For "ab, " followed by two Hebrew letters the first
            // stretch is 4 units long and the second 2.
            int next = i + 1;
            while (next < e) {
                const auto d = text.at(next).direction();
                const bool strong = d == QChar::DirL || d == QChar::DirR || d == QChar::DirAL;
                if (strong && isRightToLeft(text.at(next)) != rtl) break;
                ++next;
            }
            // Measured from the glyphs and not from carets, because an offset where the direction
            // changes has two places on screen. A stretch without glyphs leaves the two at
            // infinity and makes no box.
            double a = kInfinity, b = -kInfinity;
            for (const QGlyphRun& g : ll.line.glyphRuns(i, next - i)) {
                const auto positions = g.positions();
                const auto advances = g.rawFont().advancesForGlyphIndexes(g.glyphIndexes());
                for (qsizetype k = 0; k < positions.size() && k < advances.size(); ++k) {
                    a = std::min(a, positions[k].x());
                    b = std::max(b, positions[k].x() + advances[k].x());
                }
            }
            if (a < b) {
                const Rect r = Rect::fromLTRB(a, top, b, bottom);
                bool joined = false;
                for (size_t k = first; k < out.size() && !joined; ++k) {
                    Rect& o = out[k].rect;
                    // The slack of 0.01 takes up rounding between neighbouring glyphs. A joined
                    // box keeps the direction of the stretch that came first.
                    if (std::abs(o.right - r.left) < 0.01 || std::abs(r.right - o.left) < 0.01) {
                        o = Rect::fromLTRB(std::min(o.left, r.left), top, std::max(o.right, r.right), bottom);
                        joined = true;
                    }
                }
                if (!joined) out.push_back({r, rtl ? TextDirection::rtl : TextDirection::ltr});
            }
            i = next;
        }
        // Stretches were found in text order; within the line they are put in order from left to
        // right, and the boxes of earlier lines stay where they are.
        std::sort(out.begin() + long(first), out.end(),
                  [](const TextBox& x, const TextBox& y) { return x.rect.left < y.rect.left; });
    }
    return out;
}

std::vector<Rect> TextPainter::inlinePlaceholderBoxes() const {
    return d_->placeholderBoxes;
}

int TextPainter::getCharacterAt(Offset offset) const {
    shape();
    const LaidLine* hit = d_->lineAt(offset.dy);
    if (!hit) return 0;
    // A separator is not a character to point at, so a point past "ab" and its separator answers
    // 1, the "b". On an empty line the answer is the line's start.
    int last = hit->end;
    if (last > hit->start && d_->text.at(last - 1) == QChar::LineSeparator) --last;
    const int pos = hit->line.xToCursor(offset.dx, QTextLine::CursorOnCharacter);
    return pos >= last && last > hit->start ? d_->layout->previousCursorPosition(last) : std::max(pos, hit->start);
}

std::pair<int, int> TextPainter::getWordBoundary(int offset) const {
    shape();
    const QString& s = d_->text;
    if (s.isEmpty()) return {0, 0};
    QTextBoundaryFinder f(QTextBoundaryFinder::Word, s);
    const int o = std::clamp(offset, 0, int(s.size()));
    // On a boundary the word after it is taken: in "ab cd" offsets 3 and 4 both give (3, 5), and
    // offset 2 gives the space, (2, 3). At the very end nothing follows and the range is empty.
    f.setPosition(o);
    int start = f.isAtBoundary() ? o : int(f.toPreviousBoundary());
    // The search backwards may have moved the finder, so the search forwards starts from the
    // offset again.
    f.setPosition(o);
    int end = int(f.toNextBoundary());
    if (end < 0) end = int(s.size());
    if (start < 0) start = 0;
    return {start, end};
}

const StyledRun* TextPainter::Impl::runAtPoint(Offset offset) const {
    for (const auto& ll : lines) {
        // Unlike lineAt(), this does not go to the nearest line. A point beside, above or below
        // the text hits no run, so the blank space after a link does not act as the link.
        if (offset.dy < ll.top || offset.dy >= ll.top + ll.height()) continue;
        if (offset.dx < ll.left || offset.dx > ll.left + ll.width) return nullptr;
        return runAt(ll.line.xToCursor(offset.dx, QTextLine::CursorOnCharacter));
    }
    return nullptr;
}

std::function<void()> TextPainter::tapHandlerAt(Offset offset) const {
    shape();
    const StyledRun* r = d_->runAtPoint(offset);
    // Returned by value, so the handler stays callable even if running it replaces the text.
    return r ? r->onTap : std::function<void()>{};
}

MouseCursor TextPainter::mouseCursorAt(Offset offset) const {
    shape();
    const StyledRun* r = d_->runAtPoint(offset);
    return r ? r->cursor : MouseCursor::defer();
}

int TextPainter::nextCaretPosition(int offset) const {
    shape();
    // No layout after shape() means that layout() has not run, or that a setter came after the
    // shapes were let go. The fallback then steps by one UTF-16 unit, where Qt's layout steps by
    // whole grapheme clusters.
    if (!d_->layout) return std::min(offset + 1, int(d_->text.size()));
    return d_->layout->nextCursorPosition(offset);
}

int TextPainter::previousCaretPosition(int offset) const {
    shape();
    if (!d_->layout) return std::max(offset - 1, 0);
    return d_->layout->previousCursorPosition(offset);
}

namespace {

void drawDecorationLine(QPainter* p, double x1, double x2, double y, double thickness, TextDecorationStyle style,
                        const QColor& color) {
    QPen pen(color, thickness);
    // Qt's default square ends would reach half the thickness beyond the run on either side.
    pen.setCapStyle(Qt::FlatCap);
    switch (style) {
    case TextDecorationStyle::dotted:
        pen.setStyle(Qt::DotLine);
        break;
    case TextDecorationStyle::dashed:
        pen.setStyle(Qt::DashLine);
        break;
    default:
        break;
    }
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    if (style == TextDecorationStyle::wavy) {
        QPainterPath path(QPointF(x1, y));
        // One step holds one arc, bent up and down in turn. At a thickness of 1 the step is 3, so
        // a line from 0 to 7 has arcs over 0 to 3, 3 to 6 and 6 to 7, the last one shortened to
        // end with the run.
        const double step = std::max(2.0, thickness * 3);
        for (double x = x1; x < x2; x += step)
            path.quadTo(QPointF(x + step / 2, y + (int((x - x1) / step) % 2 ? step : -step) / 2),
                        QPointF(std::min(x + step, x2), y));
        p->drawPath(path);
        return;
    }
    // The double style adds a line two thicknesses lower, which leaves a gap of one between them.
    p->drawLine(QPointF(x1, y), QPointF(x2, y));
    if (style == TextDecorationStyle::double_)
        p->drawLine(QPointF(x1, y + thickness * 2), QPointF(x2, y + thickness * 2));
}

// A soft shadow: the glyphs drawn into an image in device pixels, blurred, then put down.
void drawBlurredGlyphs(QPainter* p, const QList<QGlyphRun>& glyphs, QPointF at, const QColor& color, double sigma) {
    QRectF bounds;
    for (const auto& g : glyphs)
        bounds |= g.boundingRect().translated(at);
    if (bounds.isEmpty()) return;
    // Makes room for the blur to fade out, so that the shadow does not end in a hard edge: a sigma
    // of 4 adds 12 on each side.
    bounds.adjust(-3 * sigma, -3 * sigma, 3 * sigma, 3 * sigma);
    const QTransform device = p->deviceTransform();
    const QRect area = device.mapRect(bounds).toAlignedRect();
    if (area.isEmpty()) return;
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter ip(&image);
        ip.setRenderHints(p->renderHints());
        // Maps to the target's device pixels first and then moves the area's corner to the image's
        // origin.
        ip.setTransform(device * QTransform::fromTranslate(-area.left(), -area.top()));
        ip.setPen(color);
        for (const auto& g : glyphs)
            ip.drawGlyphRun(at, g);
    }
    // The determinant tells how areas grow, so its root is the factor for lengths. A scale of 2
    // both ways has a determinant of 4 and doubles sigma.
    const double scale = std::sqrt(std::abs(device.determinant()));
    blurImage(image, sigma * scale, sigma * scale);
    const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1;
    image.setDevicePixelRatio(dpr);
    p->save();
    // The transform is already part of the image, so it must not apply twice. Positions still
    // count in device-independent units, hence the division: a corner at pixel 300 with a ratio of
    // 2 goes to 150.
    p->setTransform(QTransform());
    p->drawImage(QPointF(area.topLeft()) / dpr, image);
    p->restore();
}

} // namespace

void TextPainter::paint(Canvas& canvas, Offset offset) const {
    shape();
    QPainter* p = canvas.painter();
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setRenderHint(QPainter::TextAntialiasing, true);
    const QPointF origin(offset.dx, offset.dy);
    for (const auto& ll : d_->lines) {
        const double base = ll.top + ll.ascent;
        for (const auto& r : *d_->runs) {
            // A run over several lines is painted piece by piece: a run [4, 12) on a line [0, 8)
            // gives [4, 8).
            const int s = std::max(r.start, ll.start);
            const int e = std::min(r.end(), ll.end);
            // Widget runs are skipped whole, background included, so the glyph that stands in for
            // a widget does not show.
            if (s >= e || r.placeholder >= 0) continue;
            const double x1 = ll.line.cursorToX(s), x2 = ll.line.cursorToX(e);
            const QRectF behind(QPointF(std::min(x1, x2), ll.top) + origin, QSizeF(std::abs(x2 - x1), ll.height()));
            // The background comes first and covers the line's full height, then shadows, glyphs
            // and decorations go over it. A background paint takes precedence over a plain
            // background colour.
            if (r.style->background)
                canvas.drawRect(Rect::fromQRectF(behind), *r.style->background);
            else if (r.style->backgroundColor)
                p->fillRect(behind, r.style->backgroundColor->toQColor());
            // The glyph positions already include the line's own position, so drawing adds just
            // the paragraph's offset and, for a shadow, the shadow's.
            const auto glyphs = ll.line.glyphRuns(s, e - s);
            if (r.style->shadows)
                for (const auto& sh : *r.style->shadows) {
                    const QPointF at = origin + QPointF(sh.offset.dx, sh.offset.dy);
                    if (sh.blurRadius > 0) {
                        drawBlurredGlyphs(p, glyphs, at, sh.color.toQColor(), convertRadiusToSigma(sh.blurRadius));
                        continue;
                    }
                    p->setPen(sh.color.toQColor());
                    for (const auto& g : glyphs)
                        p->drawGlyphRun(at, g);
                }
            p->setPen(r.style->effectiveColor().toQColor());
            for (const auto& g : glyphs)
                p->drawGlyphRun(origin, g);
            const TextDecoration deco = r.style->decoration.value_or(TextDecoration::none());
            if (deco.mask == 0) continue;
            const QFontMetricsF fm = metricsOf(r.font);
            const double thick = fm.lineWidth() * r.style->decorationThickness.value_or(1);
            const QColor c = r.style->decorationColor.value_or(r.style->effectiveColor()).toQColor();
            const auto style = r.style->decorationStyle.value_or(TextDecorationStyle::solid);
            // The ends are sorted because a right-to-left run has its start on the right. Heights
            // below count from the baseline: the underline position downwards, the ascent and the
            // strike-out position upwards.
            const double lx = std::min(x1, x2) + offset.dx, rx = std::max(x1, x2) + offset.dx;
            if (deco.contains(TextDecoration::underline()))
                drawDecorationLine(p, lx, rx, offset.dy + base + fm.underlinePos(), thick, style, c);
            if (deco.contains(TextDecoration::overline()))
                drawDecorationLine(p, lx, rx, offset.dy + base - fm.ascent(), thick, style, c);
            if (deco.contains(TextDecoration::lineThrough()))
                drawDecorationLine(p, lx, rx, offset.dy + base - fm.strikeOutPos(), thick, style, c);
        }
    }
    p->restore();
}

} // namespace kit
