/*
 * Shows selectable text through a read-only EditableText. The state owns a controller and copies
 * the widget's text into it on creation and after an update; build then passes the controller and
 * the span on.
 */
#include "kit/widgets/SelectableText.h"

namespace kit {

namespace {

class SelectableTextState : public StateOf<SelectableText> {
public:
    void initState() override { sync(); }
    void didUpdateWidget(const StatefulWidget&) override { sync(); }
    WidgetRef build(BuildContext&) override {
        const auto& p = widget().props;
        return make<EditableText>({.controller = controller_,
                                   .style = p.style,
                                   .textAlign = p.textAlign,
                                   .readOnly = true,
                                   .maxLines = p.maxLines,
                                   .cursorColor = Colors::transparent,
                                   .selectionColor = p.selectionColor,
                                   .onTap = p.onTap,
                                   .textSpan = span_});
    }

private:
    void sync() {
        const auto& p = widget().props;
        // The span wins over data. The controller gets the same span as plain text, so the styled
        // text and the text being selected agree.
        span_ = p.textSpan ? std::make_shared<const InlineSpan>(*p.textSpan) : nullptr;
        const QString text = p.textSpan ? p.textSpan->toPlainText() : p.data;
        // An update that keeps the text, such as a new selection colour, leaves the controller
        // untouched.
        if (controller_->text() != text) controller_->setText(text);
    }
    std::shared_ptr<const InlineSpan> span_{};
    std::shared_ptr<TextEditingController> controller_ = std::make_shared<TextEditingController>();
};

} // namespace

std::unique_ptr<State> SelectableText::createState() const {
    return std::make_unique<SelectableTextState>();
}

} // namespace kit
