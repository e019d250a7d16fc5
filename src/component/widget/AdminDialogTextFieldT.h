#pragma once
// The compact input in the body of a base dialog. The descriptor keeps the text controller and the focus node, so
// text and focus survive rebuilds; submitting the box confirms the dialog it sits in directly.
#include "component/enum/TextAlign.h"
#include "component/staticConst/TextInputType.h"
#include "component/widget/LayoutFamily.h"

namespace kit {
class TextEditingController;
class FocusNode;
} // namespace kit

class AdminDialogTextFieldT final : public Descriptor<AdminDialogTextFieldT> {
public:
    AdminDialogTextFieldT();
    ~AdminDialogTextFieldT() override;

    std::optional<QString> data = QString();
    std::optional<QString> hintText = QStringLiteral("输入…");
    std::optional<std::int64_t> maxLines = 1;
    std::optional<double> height = 34.0;
    std::optional<kit::TextInputType> keyboardType = kit::TextInputType::text();
    std::optional<kit::TextAlign> textAlign = kit::TextAlign::start;
    std::optional<bool> readOnly = false;
    std::optional<bool> autofocus = true;
    std::optional<bool> isDense = true;
    std::optional<QString> suffixText;
    ComponentRef suffix;
    std::optional<QString> prefixText;
    ComponentRef prefix;
    std::optional<bool> isDialog = true;
    std::optional<bool> isClear = true;
    std::optional<bool> isMinin = false;
    std::optional<bool> isBorder = false;
    std::optional<bool> autoSelectAll = false;

    const std::shared_ptr<kit::TextEditingController> controller;
    const std::shared_ptr<kit::FocusNode> focusNode;

    static KeyTable<AdminDialogTextFieldT> describe();
    // The controller shows `data` (the empty text for none) when the two differ.
    void afterConstruct();
    ComponentRef fromJson(const base::Value& json, bool clone = false) override;
    void setValue(const QString& key, const base::Value& value, Component* trigger = nullptr) override;
    ComponentRef clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) override;
    kit::WidgetRef build() override;
    // Selects the whole text.
    void select();
    // Each edit by the user, the clear icon's included: `data` first, then the bound function without arguments.
    void textChanged(const QString& text);
    // Enter in a one-line box: the confirm event of the base dialog that holds this field directly.
    void submitted();

private:
    void focusChanged();
    int focusListener_ = 0;
    bool hadFocus_ = false;
};
