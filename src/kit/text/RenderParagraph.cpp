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
    if (!x || !y || x->onTap || y->onTap || x->text != y->text || x->style != y->style ||
        !(x->mouseCursor == y->mouseCursor) || x->children.size() != y->children.size())
        return false;
    for (std::size_t i = 0; i < x->children.size(); ++i)
        if (!sameSpan(x->children[i], y->children[i])) return false;
    return true;
}

bool sameConfig(const RenderParagraph::Config& a, const RenderParagraph::Config& b) {
    return a.textAlign == b.textAlign && a.textDirection == b.textDirection && a.softWrap == b.softWrap &&
           a.overflow == b.overflow && a.textScaleFactor == b.textScaleFactor && a.maxLines == b.maxLines &&
           a.textWidthBasis == b.textWidthBasis && a.selectionColor == b.selectionColor && sameSpan(a.text, b.text);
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

void RenderParagraph::setConfig(Config c) {
    // A rebuild with the same text keeps its layout: text that does not change is laid out once.
    if (painter_.props().text && sameConfig(c, config_)) return;
    config_ = std::move(c);
    const bool ellipsis = config_.overflow == TextOverflow::ellipsis;
    std::optional<int> maxLines = config_.maxLines;
    // Without soft wrapping an ellipsis still needs a line to cut.
    if (ellipsis && !config_.softWrap && !maxLines) maxLines = 1;
    painter_ = TextPainter({.text = config_.text,
                            .textAlign = config_.textAlign,
                            .textDirection = config_.textDirection,
                            .textScaleFactor = config_.textScaleFactor,
                            .maxLines = maxLines,
                            .ellipsis = ellipsis ? std::optional<QString>(QStringLiteral("\u2026")) : std::nullopt,
                            .textWidthBasis = config_.textWidthBasis});
    markNeedsLayout();
}

void RenderParagraph::layoutText(double minWidth, double maxWidth, bool measureChildren) {
    const bool wrap = config_.softWrap || config_.overflow == TextOverflow::ellipsis;
    std::vector<PlaceholderDimensions> dims;
    const auto spans = config_.text.widgetSpans();
    for (size_t i = 0; i < children_.size() && i < spans.size(); ++i) {
        RenderBox* child = children_[i];
        Size s{};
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
    const bool tooWide = textSize.width > size_.width + 0.01;
    const bool tooTall = textSize.height > size_.height + 0.01;
    overflowing_ = tooWide || tooTall || painter_.didExceedMaxLines();
    fade_ = overflowing_ && config_.overflow == TextOverflow::fade;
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
    if (children_.empty() && outsideClip(canvas, Rect::fromOffsetSize(offset, size_), painter_, config_.text)) return;
    const bool clip = overflowing_ && config_.overflow != TextOverflow::visible;
    if (clip) {
        canvas.save();
        canvas.clipRect(Rect::fromOffsetSize(offset, size_));
    }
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
        const bool oneLine = painter_.computeLineMetrics().size() <= 1 || !config_.softWrap;
        QLinearGradient g = oneLine ? QLinearGradient(r.right - line * 3, 0, r.right, 0)
                                    : QLinearGradient(0, r.bottom - line, 0, r.bottom);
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
    QString text = config_.text.toPlainText();
    text.remove(kPlaceholderChar);
    if (!text.isEmpty()) config.properties.label = text;
}

} // namespace kit
