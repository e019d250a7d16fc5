/*
 * Lays out and paints the text of an editable field with its selection, composing underline and
 * caret. A new configuration triggers either a layout or only a repaint; layout measures through a
 * text painter that is kept for painting and caret geometry, so it has to run before those. The
 * scroll offset either follows the caret or stays where the user scrolled to. One flag decides
 * which: a changed text or selection sets it, and scrolling by hand clears it.
 */
#include "kit/text/RenderEditable.h"

#include "kit/painting/Canvas.h"

namespace kit {

// Works per UTF-16 unit, so the length is unchanged and caret offsets need no translation: a
// letter followed by an emoji has three units and becomes dot, dot, zero-width space. The dot
// string must not be empty when there is text to hide; only its first unit is used.
QString RenderEditable::displayText(const QString& text, bool obscure, const QString& dot) {
    if (!obscure) return text;
    QString out = text;
    // A low surrogate becomes a zero-width space, so a pair shows one dot and offsets stay the same.
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = out.at(i).isLowSurrogate() ? QChar(0x200B) : dot.at(0);
    return out;
}

void RenderEditable::setConfig(Config c) {
    // A change of selection, caret visibility or composing range alone leaves this false and costs
    // only a repaint. Without a size yet, a layout is needed in any case.
    const bool relayout =
        !(c.value.text == config_.value.text) || !(c.style == config_.style) || c.obscureText != config_.obscureText ||
        c.maxLines != config_.maxLines || c.minLines != config_.minLines || c.textAlign != config_.textAlign ||
        c.textScaleFactor != config_.textScaleFactor || c.textDirection != config_.textDirection ||
        c.cursorWidth != config_.cursorWidth || c.expands != config_.expands || c.span != config_.span || !hasSize();
    // Must come before the assignment below, which overwrites the old value it compares with.
    if (!(c.value.text == config_.value.text) || !(c.value.selection == config_.value.selection)) followCaret_ = true;
    config_ = std::move(c);
    if (relayout)
        markNeedsLayout();
    else
        markNeedsPaint();
}

// Rebuilds painter_ for the given width and returns the size the field would like, before
// constraints. The painter stays laid out for the baseline, caret and paint code to read.
Size RenderEditable::measure(double maxWidth) {
    const bool multiline = !config_.maxLines || *config_.maxLines > 1;
    // The styled span is used only while its plain text equals the value. Otherwise selection and
    // caret offsets would point into a different string, so plain text is shown until the two
    // agree.
    const bool styled = config_.span && !config_.obscureText && config_.span->toPlainText() == config_.value.text;
    InlineSpan shown = styled ? InlineSpan(TextSpan{.style = config_.style, .children = {*config_.span}})
                              : InlineSpan(TextSpan{.text = displayText(config_.value.text, config_.obscureText,
                                                                        config_.obscuringCharacter),
                                                    .style = config_.style});
    painter_ = TextPainter({.text = std::move(shown),
                            .textAlign = config_.textAlign,
                            .textDirection = config_.textDirection,
                            .textScaleFactor = config_.textScaleFactor});
    // Room is reserved for the caret after the last character of a full line: a width of 200 with
    // a 2 wide caret wraps the text at 198.
    const double room = std::isfinite(maxWidth) ? std::max(0.0, maxWidth - config_.cursorWidth) : maxWidth;
    // A finite width is also the minimum, so that centred or end-aligned text has space to align
    // in. A single line gets no maximum; it does not wrap and scrolls sideways instead.
    painter_.layout(std::isfinite(room) ? room : 0, multiline ? room : TextPainter::kInfinity);
    const double line = painter_.preferredLineHeight();
    double height = painter_.height();
    // With a line height of 20, minLines 2 and maxLines 4, one line of text gives 40 and six lines
    // give 80, the rest being reached by scrolling. The maximum is applied last and wins if the
    // two conflict.
    if (config_.minLines) height = std::max(height, *config_.minLines * line);
    if (config_.maxLines) height = std::min(height, *config_.maxLines * line);
    const double width = std::isfinite(maxWidth) ? maxWidth : painter_.width() + config_.cursorWidth;
    return {width, height};
}

void RenderEditable::performLayout() {
    Size s = measure(constraints_.maxWidth);
    // Expanding works only with a bounded height; otherwise the measured height stays.
    if (config_.expands && std::isfinite(constraints_.maxHeight)) s.height = constraints_.maxHeight;
    setSize(constraints_.constrain(s));
    // Needs the final size set just above. When not following the caret, the offset is only
    // clamped, since shorter text or a taller box may have put it out of range.
    if (followCaret_)
        revealCaret();
    else
        scroll_ = {0, std::clamp(scroll_.dy, 0.0, std::max(0.0, painter_.height() - size_.height))};
}

double RenderEditable::computeMinIntrinsicHeight(double width) {
    return measure(width).height;
}

double RenderEditable::computeMaxIntrinsicWidth(double) {
    return measure(kInfinity).width;
}

std::optional<double> RenderEditable::computeDistanceToActualBaseline(TextBaseline baseline) {
    return painter_.computeDistanceToActualBaseline(baseline);
}

// In text coordinates, without the scroll offset, which callers apply themselves. A missing
// selection has a negative offset and counts as position 0.
Rect RenderEditable::textCaretRect() const {
    const TextPosition caret{std::max(0, config_.value.selection.extentOffset), config_.value.selection.affinity};
    const Offset at = painter_.getOffsetForCaret(caret);
    const double line = painter_.getFullHeightForCaret(caret);
    const double height = config_.cursorHeight.value_or(line);
    // A custom cursor height is centred in the line: 16 in a line of 24 moves the caret down by 4.
    return Rect::fromLTWH(at.dx, at.dy + (line - height) / 2, config_.cursorWidth, height);
}

// Returns whether anything moved, so a caller can tell when the end is reached. With 200 of text
// in a box of 80 the offset ends at 120: from 100, a delta of 50 moves it to 120 and returns true,
// and the next call returns false.
bool RenderEditable::scrollLinesBy(double delta) {
    if (config_.maxLines && *config_.maxLines == 1) return false;
    const double to = std::clamp(scroll_.dy + delta, 0.0, std::max(0.0, painter_.height() - size_.height));
    if (std::abs(to - scroll_.dy) < 0.5) return false;
    scroll_ = {0, to};
    // Otherwise the next paint would jump straight back to the caret.
    followCaret_ = false;
    markNeedsPaint();
    return true;
}

void RenderEditable::revealCaret() {
    const bool across = config_.maxLines && *config_.maxLines == 1;
    const Rect caret = textCaretRect();
    // Moves the view only as far as needed: at offset 0 with a view of 100 and a caret from 148 to
    // 150, it becomes 50. The start is checked last, so a caret larger than the view shows its
    // beginning. The clamp avoids blank space past the content.
    auto follow = [](double at, double lo, double hi, double view, double content) {
        if (hi - at > view) at = hi - view;
        if (lo < at) at = lo;
        return std::clamp(at, 0.0, std::max(0.0, content - view));
    };
    if (across) {
        // The caret's width counts as content, or the clamp would cut off a caret standing after
        // the last character.
        scroll_ = {follow(scroll_.dx, caret.left, caret.right, size_.width, painter_.width() + config_.cursorWidth), 0};
    } else {
        scroll_ = {0, follow(scroll_.dy, caret.top, caret.bottom, size_.height, painter_.height())};
    }
}

void RenderEditable::paint(PaintingContext& context, Offset origin) {
    Canvas& canvas = context.canvas();
    canvas.save();
    // Scrolled text extends beyond the box, so everything drawn is clipped to it.
    canvas.clipRect(Rect::fromOffsetSize(origin, size_));
    // A change of selection alone brings a repaint without a layout, so the caret has to be
    // brought into view here too.
    if (followCaret_) revealCaret();
    const Offset offset = origin - scroll_;
    const auto& sel = config_.value.selection;
    // Drawn before the text so that the glyphs stay visible on top of the highlight.
    if (sel.isValid() && !sel.isCollapsed())
        for (const auto& box : painter_.getBoxesForRange(sel.start(), sel.end()))
            canvas.drawRect(box.rect.shift(offset), Paint{.color = config_.selectionColor});
    painter_.paint(canvas, offset);
    const auto& comp = config_.value.composing;
    if (comp.isValid() && !comp.isCollapsed()) {
        const Color c = config_.style.effectiveColor();
        // Text still being composed gets a 1 pixel line along the bottom of each of its boxes, in
        // the text's own colour.
        for (const auto& box : painter_.getBoxesForRange(comp.start, comp.end))
            canvas.drawRect(Rect::fromLTWH(box.rect.left, box.rect.bottom - 1, box.rect.width(), 1).shift(offset),
                            Paint{.color = c});
    }
    // A selected range shows its highlight instead of a caret.
    if (config_.showCaret && sel.isValid() && sel.isCollapsed())
        canvas.drawRect(textCaretRect().shift(offset), Paint{.color = config_.cursorColor});
    canvas.restore();
}

void RenderEditable::describeSemantics(SemanticsConfiguration& config) const {
    config.properties.textField = true;
    config.properties.obscured = config_.obscureText;
    // Obscured text is left out, so accessibility tools learn that the field is hidden but not
    // what it contains.
    if (!config_.obscureText) config.properties.value = config_.value.text;
}

} // namespace kit
