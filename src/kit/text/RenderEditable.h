#pragma once

#include "kit/rendering/RenderObject.h"
#include "kit/rendering/Semantics.h"
#include "kit/text/TextEditing.h"

namespace kit {

// The box of an editable text: its text, selection highlight, composing underline and caret. Text longer than
// the box scrolls so that the caret (the selection's extent) stays in view.
class RenderEditable : public RenderBox, public SemanticsAnnotator {
public:
    // A text field whose value is its text; hidden text is reported as obscured, without its value.
    void describeSemantics(SemanticsConfiguration& config) const override;
    struct Config {
        TextEditingValue value{};
        TextStyle style{};
        bool obscureText = false;
        QString obscuringCharacter = QStringLiteral("\u2022");
        std::optional<int> maxLines = 1; // none: grows without limit
        std::optional<int> minLines{};
        TextAlign textAlign = TextAlign::start;
        TextDirection textDirection = TextDirection::ltr;
        double textScaleFactor = 1;
        bool showCaret = false;
        Color cursorColor = Color(0xFF2196F3);
        double cursorWidth = 2;
        Color selectionColor = Color(0x662196F3);
        std::optional<double> cursorHeight{};
        bool expands = false; // fills the height it is given
        // Styled text shown in place of the plain text while the two read the same (never for hidden text).
        std::shared_ptr<const InlineSpan> span{};
    };
    void setConfig(Config c);
    const Config& config() const { return config_; }
    const TextPainter& textPainter() const { return painter_; }
    // The text as shown: dots for obscured text, one per character, with offsets kept.
    static QString displayText(const QString& text, bool obscure, const QString& dot);
    TextPosition positionAt(Offset local) const { return painter_.getPositionForOffset(local + scroll_); }
    // In this box's coordinates, after scrolling.
    Rect caretRect() const { return textCaretRect().shift(Offset{} - scroll_); }
    // How far the text is scrolled: across for one line, down for several.
    Offset scrollOffset() const { return scroll_; }
    // Scrolls text of several lines taller than the box (the wheel over it), until the caret moves again; false
    // when it is at that end already or all of it shows.
    bool scrollLinesBy(double delta);

    void performLayout() override;
    void paint(PaintingContext& context, Offset offset) override;

protected:
    bool hitTestSelf(Offset) override { return true; }
    double computeMinIntrinsicHeight(double width) override;
    double computeMaxIntrinsicHeight(double width) override { return computeMinIntrinsicHeight(width); }
    double computeMaxIntrinsicWidth(double height) override;
    std::optional<double> computeDistanceToActualBaseline(TextBaseline baseline) override;

private:
    Size measure(double maxWidth);
    Rect textCaretRect() const;
    void revealCaret();
    Config config_{};
    TextPainter painter_{};
    Offset scroll_{};
    // Off while the wheel has moved the text away from the caret.
    bool followCaret_ = true;
};

} // namespace kit
