#pragma once

#include "kit/rendering/RenderObject.h"
#include "kit/rendering/Semantics.h"
#include "kit/text/TextPainter.h"

namespace kit {

// A paragraph of styled text with its inline widgets as children, in text order.
class RenderParagraph : public RenderBoxWithChildren, public MouseCursorProvider, public SemanticsAnnotator {
public:
    // Its text is its label.
    void describeSemantics(SemanticsConfiguration& config) const override;
    MouseCursor cursorAt(Offset local) const override { return painter_.mouseCursorAt(local); }
    struct Config {
        InlineSpan text = TextSpan{};
        TextAlign textAlign = TextAlign::start;
        TextDirection textDirection = TextDirection::ltr;
        bool softWrap = true;
        TextOverflow overflow = TextOverflow::clip;
        double textScaleFactor = 1;
        std::optional<int> maxLines{};
        TextWidthBasis textWidthBasis = TextWidthBasis::parent;
        std::optional<Color> selectionColor{};
    };
    RenderParagraph();
    void setConfig(Config c);
    Config config() const;
    // The text of the last config, which the painter keeps.
    const InlineSpan& text() const;
    const TextPainter& textPainter() const { return painter_; }
    bool didExceedMaxLines() const { return painter_.didExceedMaxLines(); }
    // Whether the text did not fit and is cut (clipped, faded or ellipsized).
    bool hasVisualOverflow() const { return overflowing_; }

    void performLayout() override;
    void paint(PaintingContext& context, Offset offset) override;
    void handleEvent(const PointerEvent& event, const HitTestEntry& entry) override;

protected:
    // Takes the config without asking for a layout (as during one); whether it changed what is laid out.
    bool applyConfig(Config c);
    double computeMinIntrinsicWidth(double height) override;
    double computeMaxIntrinsicWidth(double height) override;
    double computeMinIntrinsicHeight(double width) override;
    double computeMaxIntrinsicHeight(double width) override;
    Size computeDryLayout(const BoxConstraints& constraints) override;
    std::optional<double> computeDistanceToActualBaseline(TextBaseline baseline) override;
    bool hitTestSelf(Offset) override { return true; }
    bool hitTestChildren(HitTestResult& result, Offset position) override;

private:
    void layoutText(double minWidth, double maxWidth, bool measureChildren);
    // What of the config the painter does not hold.
    struct Options {
        bool softWrap = true;
        TextOverflow overflow = TextOverflow::clip;
        std::optional<int> maxLines{};
        std::optional<Color> selectionColor{};
    };
    Options options_{};
    TextPainter painter_{};
    bool overflowing_ = false;
    bool fade_ = false;
    std::function<void()> pressed_{};
};

} // namespace kit
