#pragma once

#include "kit/text/RenderParagraph.h"
#include "kit/widgets/Framework.h"

namespace kit {

// The text style, alignment and line limits that Text below it uses by default.
struct DefaultTextStyleProps {
    KeyRef key{};
    TextStyle style{};
    std::optional<TextAlign> textAlign{};
    bool softWrap = true;
    TextOverflow overflow = TextOverflow::clip;
    std::optional<int> maxLines{};
    WidgetRef child{};
};
class DefaultTextStyle : public PropsWidget<InheritedWidget, DefaultTextStyleProps> {
public:
    using PropsWidget::PropsWidget;
    bool updateShouldNotify(const InheritedWidget& old) const override;
    // The nearest one; a default style where there is none.
    static Props of(BuildContext& context);
};

class RichText : public MultiChildRenderObjectWidget {
public:
    struct Props {
        KeyRef key{};
        InlineSpan text = TextSpan{};
        TextAlign textAlign = TextAlign::start;
        std::optional<TextDirection> textDirection{};
        bool softWrap = true;
        TextOverflow overflow = TextOverflow::clip;
        double textScaleFactor = 1;
        std::optional<int> maxLines{};
        TextWidthBasis textWidthBasis = TextWidthBasis::parent;
    };
    explicit RichText(Props p);
    const Props props{};
    const WidgetList& childWidgets() const override { return children_; }
    void updateRenderObject(BuildContext& context, RenderObject& r) const override;
    // The paragraph's config for `props` at `context`.
    static RenderParagraph::Config config(BuildContext& context, Props&& props);

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override { return std::make_unique<RenderParagraph>(); }

private:
    WidgetList children_{};
};

// Text in the ambient default style; `data` or `textSpan` gives the text.
struct TextProps {
    KeyRef key{};
    QString data{};
    std::optional<InlineSpan> textSpan{};
    std::optional<TextStyle> style{};
    std::optional<TextAlign> textAlign{};
    std::optional<TextDirection> textDirection{};
    std::optional<bool> softWrap{};
    std::optional<TextOverflow> overflow{};
    std::optional<double> textScaleFactor{}; // the MediaQuery's when unset
    std::optional<int> maxLines{};
    TextWidthBasis textWidthBasis = TextWidthBasis::parent;
};
class Text : public PropsWidget<StatelessWidget, TextProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
    // The rich text that `props` shows at `context`: the default style and line rules filled in.
    static RichText::Props resolve(BuildContext& context, const TextProps& props);
};

} // namespace kit
