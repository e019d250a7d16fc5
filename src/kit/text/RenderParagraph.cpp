/*
 * Lays out and draws a paragraph of styled text, with inline child boxes set into the gaps the
 * text leaves for them. A config is split in two: the text and its shaping go to the painter, the
 * rest to the options, and a config that changes nothing keeps the old layout. Real layout, dry
 * layout and intrinsic sizes go through layoutText on the one painter, which then holds the result
 * of whichever ran last. Layout also decides whether the text overflows, and painting reads that
 * to clip or fade it.
 */
#include "kit/text/RenderParagraph.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include <algorithm>

namespace kit {

namespace {

// Whether two spans lay out and behave alike: plain text spans with equal texts and styles and no tap handlers.
bool sameSpan(const InlineSpan& a, const InlineSpan& b) {
    const TextSpan* x = a.textSpan();
    const TextSpan* y = b.textSpan();
    // Two handlers cannot be compared, so a span with one counts as changed; otherwise a tap would
    // go on running the handler of the old config. Inline widgets have no text span and count as
    // changed as well.
    if (!x || !y || x->onTap || y->onTap || x->text != y->text || x->style != y->style ||
        !(x->mouseCursor == y->mouseCursor) || x->children.size() != y->children.size())
        return false;
    for (std::size_t i = 0; i < x->children.size(); ++i)
        if (!sameSpan(x->children[i], y->children[i])) return false;
    return true;
}

// Whether a paragraph with `options` drawn by `painter` already shows config `c`.
template <class Options>
bool shows(const RenderParagraph::Config& c, const Options& options, const TextPainter& painter) {
    // maxLines is compared with the options, since the painter may hold a limit of 1 that
    // applyConfig put there. Before the first config the painter has no text and nothing matches.
    const TextPainter::Props& p = painter.props();
    return p.text && c.textAlign == p.textAlign && c.textDirection == p.textDirection &&
           c.softWrap == options.softWrap && c.overflow == options.overflow && c.textScaleFactor == p.textScaleFactor &&
           c.maxLines == options.maxLines && c.textWidthBasis == p.textWidthBasis &&
           c.selectionColor == options.selectionColor && sameSpan(c.text, *p.text);
}

bool hasShadows(const InlineSpan& span) {
    const TextSpan* t = span.textSpan();
    if (!t) return false;
    if (t->style && t->style->shadows) return true;
    return std::any_of(t->children.begin(), t->children.end(), hasShadows);
}

// Whether a paragraph drawn at `box` is wholly outside the canvas's clip. Measuring passes see every glyph; inline
// widgets and shadows may reach further than the text.
bool outsideClip(const Canvas& canvas, const Rect& box, const TextPainter& painter, const InlineSpan& text) {
    if (canvas.boundsOnly() || hasShadows(text)) return false;
    // Glyphs may overhang the box by part of a line: a margin of two lines covers them.
    const double margin = 2 * painter.preferredLineHeight() + 8;
    const Rect drawn = Rect::fromLTWH(box.left, box.top, std::max(box.width(), painter.width()),
                                      std::max(box.height(), painter.height()));
    return !canvas.getLocalClipBounds().overlaps(drawn.inflate(margin));
}

} // namespace

RenderParagraph::RenderParagraph() = default;

// The reference leads into the painter's props, so do not hold it across a config change, which
// replaces the painter. While there is no text, a shared empty span stands in.
const InlineSpan& RenderParagraph::text() const {
    static const InlineSpan none = TextSpan{};
    return painter_.props().text ? *painter_.props().text : none;
}

RenderParagraph::Config RenderParagraph::config() const {
    const TextPainter::Props& p = painter_.props();
    return {.text = text(),
            .textAlign = p.textAlign,
            .textDirection = p.textDirection,
            .softWrap = options_.softWrap,
            .overflow = options_.overflow,
            .textScaleFactor = p.textScaleFactor,
            .maxLines = options_.maxLines,
            .textWidthBasis = p.textWidthBasis,
            .selectionColor = options_.selectionColor};
}

void RenderParagraph::setConfig(Config c) {
    if (applyConfig(std::move(c))) markNeedsLayout();
}

bool RenderParagraph::applyConfig(Config c) {
    // A rebuild with the same text keeps its layout: text that does not change is laid out once.
    if (shows(c, options_, painter_)) return false;
    options_ = {
        .softWrap = c.softWrap, .overflow = c.overflow, .maxLines = c.maxLines, .selectionColor = c.selectionColor};
    const bool ellipsis = c.overflow == TextOverflow::ellipsis;
    // The options keep the caller's limit while this copy may be tightened: an ellipsis without
    // soft wrapping and without a limit gives the painter 1, and config() still reports none.
    std::optional<int> maxLines = c.maxLines;
    // Without soft wrapping an ellipsis still needs a line to cut.
    if (ellipsis && !c.softWrap && !maxLines) maxLines = 1;
    // The painter holds the one copy of the text.
    painter_ = TextPainter({.text = std::move(c.text),
                            .textAlign = c.textAlign,
                            .textDirection = c.textDirection,
                            .textScaleFactor = c.textScaleFactor,
                            .maxLines = maxLines,
                            .ellipsis = ellipsis ? std::optional<QString>(QStringLiteral("\u2026")) : std::nullopt,
                            .textWidthBasis = c.textWidthBasis});
    return true;
}

void RenderParagraph::layoutText(double minWidth, double maxWidth, bool measureChildren) {
    // An ellipsis needs a real width to be cut at, so it keeps the width limit even without soft
    // wrapping. Other unwrapped text is laid out on an endless width, and performLayout then finds
    // it too wide.
    const bool wrap = options_.softWrap || options_.overflow == TextOverflow::ellipsis;
    std::vector<PlaceholderDimensions> dims;
    const auto spans = text().widgetSpans();
    // Children and widget spans pair up by index; the loop stops at the shorter list.
    for (size_t i = 0; i < children_.size() && i < spans.size(); ++i) {
        RenderBox* child = children_[i];
        Size s{};
        // Measuring passes must not disturb the children, so they ask for a dry size. A baseline
        // needs a child that has been laid out and is left empty there.
        if (measureChildren) {
            child->layout(BoxConstraints(0, maxWidth, 0, kInfinity), true);
            s = child->size();
        } else {
            s = child->getDryLayout(BoxConstraints(0, maxWidth, 0, kInfinity));
        }
        std::optional<double> base{};
        if (spans[i]->alignment == PlaceholderAlignment::baseline && measureChildren)
            base = child->getDistanceToBaseline(spans[i]->baseline.value_or(TextBaseline::alphabetic));
        dims.push_back({s, spans[i]->alignment, base});
    }
    painter_.setPlaceholderDimensions(std::move(dims));
    painter_.layout(minWidth, wrap ? maxWidth : kInfinity);
}

void RenderParagraph::performLayout() {
    layoutText(constraints_.minWidth, constraints_.maxWidth, true);
    const Size textSize = painter_.size();
    setSize(constraints_.constrain(textSize));
    // The tolerance swallows rounding: text 200.005 wide in a box of 200 fits, 200.02 does not.
    const bool tooWide = textSize.width > size_.width + 0.01;
    const bool tooTall = textSize.height > size_.height + 0.01;
    overflowing_ = tooWide || tooTall || painter_.didExceedMaxLines();
    fade_ = overflowing_ && options_.overflow == TextOverflow::fade;
    // Boxes come in the order of the children. A child without a box is put at the origin, and
    // paint skips it.
    const auto boxes = painter_.inlinePlaceholderBoxes();
    for (size_t i = 0; i < children_.size(); ++i) {
        auto* pd = children_[i]->parentDataAs<BoxParentData>();
        if (!pd) continue;
        pd->offset = i < boxes.size() ? boxes[i].topLeft() : Offset{};
    }
}

void RenderParagraph::paint(PaintingContext& context, Offset offset) {
    Canvas& canvas = context.canvas();
    // Text scrolled far out of view costs nothing to draw.
    if (children_.empty() && outsideClip(canvas, Rect::fromOffsetSize(offset, size_), painter_, text())) return;
    const bool clip = overflowing_ && options_.overflow != TextOverflow::visible;
    if (clip) {
        canvas.save();
        canvas.clipRect(Rect::fromOffsetSize(offset, size_));
    }
    // The fade erases pixels, so the text is drawn on a layer of its own; without it the erasing
    // would also eat what lies behind the paragraph. The layer opens inside the clip and is closed
    // before it.
    if (fade_) canvas.saveLayer(Rect::fromOffsetSize(offset, size_), Paint{});
    painter_.paint(canvas, offset);
    const auto boxes = painter_.inlinePlaceholderBoxes();
    for (size_t i = 0; i < children_.size() && i < boxes.size(); ++i)
        context.paintChild(children_[i], offset + childOffset(children_[i]));
    if (fade_) {
        // The last stretch fades out: along the line when one line is cut, over the last line otherwise.
        QPainter* p = canvas.painter();
        const Rect r = Rect::fromOffsetSize(offset, size_);
        const double line = painter_.preferredLineHeight();
        const bool oneLine = painter_.computeLineMetrics().size() <= 1 || !options_.softWrap;
        QLinearGradient g = oneLine ? QLinearGradient(r.right - line * 3, 0, r.right, 0)
                                    : QLinearGradient(0, r.bottom - line, 0, r.bottom);
        // DestinationOut removes as much as the source is opaque: alpha 0 leaves the text as it
        // is, 255 wipes it out at the edge.
        g.setColorAt(0, QColor(0, 0, 0, 0));
        g.setColorAt(1, QColor(0, 0, 0, 255));
        p->save();
        p->setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p->fillRect(r.toQRectF(), g);
        p->restore();
        canvas.restore();
    }
    if (clip) canvas.restore();
}

void RenderParagraph::handleEvent(const PointerEvent& event, const HitTestEntry& entry) {
    if (event.type == PointerEventType::down)
        pressed_ = painter_.tapHandlerAt(entry.localPosition);
    else if (event.type == PointerEventType::cancel)
        pressed_ = {};
    else if (event.type == PointerEventType::up) {
        // A handler runs on release, and only if the press had landed on one too. It is held in a
        // local, so it outlives a config change made while it runs.
        auto handler = painter_.tapHandlerAt(entry.localPosition);
        if (pressed_ && handler) handler();
        pressed_ = {};
    }
}

bool RenderParagraph::hitTestChildren(HitTestResult& result, Offset position) {
    return defaultHitTestChildren(result, position);
}

double RenderParagraph::computeMinIntrinsicWidth(double) {
    layoutText(0, kInfinity, false);
    return painter_.minIntrinsicWidth();
}

double RenderParagraph::computeMaxIntrinsicWidth(double) {
    layoutText(0, kInfinity, false);
    return painter_.maxIntrinsicWidth();
}

double RenderParagraph::computeMinIntrinsicHeight(double width) {
    // Equal minimum and maximum pin the width, so the height is that of the text wrapped at
    // exactly this width.
    layoutText(width, width, false);
    return painter_.height();
}

double RenderParagraph::computeMaxIntrinsicHeight(double width) {
    return computeMinIntrinsicHeight(width);
}

Size RenderParagraph::computeDryLayout(const BoxConstraints& constraints) {
    layoutText(constraints.minWidth, constraints.maxWidth, false);
    return constraints.constrain(painter_.size());
}

std::optional<double> RenderParagraph::computeDistanceToActualBaseline(TextBaseline baseline) {
    return painter_.computeDistanceToActualBaseline(baseline);
}

void RenderParagraph::describeSemantics(SemanticsConfiguration& config) const {
    QString label = text().toPlainText();
    // Inline widgets stand in the plain text as placeholder characters, which mean nothing when
    // read out. A paragraph of widgets alone ends up empty and sets no label.
    label.remove(kPlaceholderChar);
    if (!label.isEmpty()) config.properties.label = label;
}

} // namespace kit
