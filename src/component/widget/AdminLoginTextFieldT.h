#pragma once
// The one-line input of sign-in pages (phone, password, verification code). The descriptor keeps the text
// controller, so the text survives rebuilds; a password-mode field never writes its text into documents.
#include "component/staticConst/TextInputType.h"
#include "component/widget/LayoutFamily.h"

namespace kit {
class TextEditingController;
}

class AdminLoginTextFieldT final : public Descriptor<AdminLoginTextFieldT> {
public:
    AdminLoginTextFieldT();

    std::optional<QString> data = QString();
    std::optional<std::int64_t> maxLength = 16;
    std::optional<bool> autoFocus = false;
    std::optional<kit::TextInputType> keyboardType = kit::TextInputType::text();
    std::optional<QString> hintText = QString();
    std::optional<bool> isInputPwd = false;

    const std::shared_ptr<kit::TextEditingController> controller;

    static KeyTable<AdminLoginTextFieldT> describe();
    // The controller shows `data` (the empty text for none) when the two differ.
    void afterConstruct();
    ComponentRef fromJson(const base::Value& json, bool clone = false) override;
    base::Value toJson() const override;
    void setValue(const QString& key, const base::Value& value, Component* trigger = nullptr) override;
    ComponentRef clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) override;
    kit::WidgetRef build() override;
    // Each edit by the user, the clear icon's included: `data` first, then the bound function without arguments.
    void textChanged(const QString& text);
};
