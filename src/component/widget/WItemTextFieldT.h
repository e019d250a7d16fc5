#pragma once
// An item row that takes a line of text. The descriptor owns the text controller, so the text and the caret
// survive every rebuild; the view writes `text` on each edit before the script hears of it.
#include "component/staticConst/TextInputType.h"
#include "component/widget/LayoutFamily.h"

namespace kit {
class TextEditingController;
} // namespace kit

class WItemTextFieldT final : public Descriptor<WItemTextFieldT> {
public:
    WItemTextFieldT();

    std::optional<QString> title = QStringLiteral("输入框条目");
    std::optional<QString> remark = QString();
    std::optional<QString> tooltip;
    std::optional<QString> text = QString();
    std::optional<QString> hintText;
    std::optional<QString> suffixText;
    std::optional<std::int64_t> maxLength;
    std::optional<std::int64_t> maxLines = 1;
    std::optional<bool> readOnly = false;
    std::optional<kit::TextInputType> textInputType;
    std::optional<bool> autoSelectAll = false;
    std::optional<double> itemHeight;
    std::optional<double> indent = 0.0;
    std::optional<double> endIndent = 0.0;
    ComponentRef leading;
    ComponentRef action;
    std::optional<kit::Color> borderColor;

    const std::shared_ptr<kit::TextEditingController> controller;

    static KeyTable<WItemTextFieldT> describe();
    // The controller shows `text` when it holds another one; the same text leaves the caret where it is.
    void afterConstruct();
    ComponentRef fromJson(const base::Value& json, bool clone = false) override;
    // The text is never empty of a value: null is refused like any other wrong value.
    void setValue(const QString& key, const base::Value& value, Component* trigger = nullptr) override;
    ComponentRef clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) override;
    kit::WidgetRef build() override;
    // What the view reports for each edit: `text` first, without a rebuild, then the bound function.
    void textChanged(const QString& newText);
};
