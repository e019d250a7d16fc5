#pragma once
// One line of a form: a label, a single-line field and small controls on the right (clear, password toggle,
// status icon, verification-code button). The descriptor owns the text controller, so the text survives rebuilds.
#include "component/staticConst/TextInputType.h"
#include "component/widget/FormFamily.h"

namespace kit {
class TextEditingController;
}

// A text that is never empty: null is a type error for scripts; documents without one read as the empty text.
struct RequiredString : KeyCodec<std::optional<QString>> {
    static std::optional<QString> set(const base::Value& v);
};

class TextFieldItemT final : public Descriptor<TextFieldItemT> {
public:
    TextFieldItemT();

    std::optional<QString> title = QString();
    std::optional<QString> hintText = QString();
    std::optional<QString> data = QString();
    std::optional<kit::TextInputType> keyboardType = kit::TextInputType::text();
    std::optional<std::int64_t> maxLength;
    std::optional<bool> autoFocus = false;
    std::optional<bool> enabled = true;
    std::optional<bool> isInputPwd = false;
    std::optional<bool> isClear = false;
    std::optional<bool> isRequired = false;
    std::optional<bool> isTips = false;
    std::optional<QString> tipsText = QString();
    std::optional<bool> titleWidthLimit = true;
    std::optional<std::int64_t> infoIndex = 0;

    const std::shared_ptr<kit::TextEditingController> controller;

    static KeyTable<TextFieldItemT> describe();
    // The controller shows `data` (the empty text for none) when the two differ.
    void afterConstruct();
    ComponentRef fromJson(const base::Value& json, bool clone = false) override;
    base::Value toJson() const override;
    void setValue(const QString& key, const base::Value& value, Component* trigger = nullptr) override;
    ComponentRef clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) override;
    kit::WidgetRef build() override;
    // Each edit by the user: `data` first, then the bound function without arguments.
    void textChanged(const QString& text);
};
