#include "kit/widgets/SelectableText.h"

namespace kit {

namespace {

class SelectableTextState : public StateOf<SelectableText> {
public:
    void initState() override { controller_->setText(widget().props.data); }
    void didUpdateWidget(const StatefulWidget&) override {
        if (controller_->text() != widget().props.data) controller_->setText(widget().props.data);
    }
    WidgetRef build(BuildContext&) override {
        const auto& p = widget().props;
        return make<EditableText>({.controller = controller_,
                                   .style = p.style,
                                   .textAlign = p.textAlign,
                                   .readOnly = true,
                                   .maxLines = p.maxLines,
                                   .cursorColor = Colors::transparent,
                                   .selectionColor = p.selectionColor,
                                   .onTap = p.onTap});
    }

private:
    std::shared_ptr<TextEditingController> controller_ = std::make_shared<TextEditingController>();
};

} // namespace

std::unique_ptr<State> SelectableText::createState() const {
    return std::make_unique<SelectableTextState>();
}

} // namespace kit
