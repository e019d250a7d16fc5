#pragma once
// The general text input. The descriptor owns its text controller and focus node, so the text, the selection and
// the focus survive every rebuild of the view.
#include "component/enum/MaxLengthEnforcement.h"
#include "component/enum/TextAlign.h"
#include "component/enum/TextDirection.h"
#include "component/staticConst/FontWeight.h"
#include "component/staticConst/MouseCursor.h"
#include "component/staticConst/TextAlignVertical.h"
#include "component/staticConst/TextInputType.h"
#include "component/widget/LayoutFamily.h"

namespace kit {
class TextEditingController;
class FocusNode;
} // namespace kit

class TextFieldT final : public Descriptor<TextFieldT> {
public:
    TextFieldT();
    ~TextFieldT() override;

    std::optional<kit::TextAlign> textAlign;
    std::optional<kit::TextDirection> textDirection;
    std::optional<bool> readOnly = false;
    std::optional<bool> showCursor;
    std::optional<bool> autofocus = false;
    std::optional<QString> obscuringCharacter = QStringLiteral("\u2022");
    std::optional<bool> obscureText = false;
    std::optional<bool> autocorrect = true;
    std::optional<bool> enableSuggestions = true;
    std::optional<std::int64_t> maxLines = 1;
    std::optional<std::int64_t> minLines;
    std::optional<bool> expands = false;
    std::optional<std::int64_t> maxLength;
    std::optional<kit::MaxLengthEnforcement> maxLengthEnforcement;
    std::optional<bool> enabled;
    std::optional<bool> autoSelectAll = false;
    std::optional<double> cursorWidth = 2.0;
    std::optional<double> cursorHeight;
    std::optional<kit::Color> cursorColor;
    std::optional<kit::EdgeInsets> scrollPadding = kit::EdgeInsets::all(20);
    std::optional<bool> enableInteractiveSelection = true;
    std::optional<kit::MouseCursor> mouseCursor;
    std::optional<double> letterSpacing;
    std::optional<kit::Color> fontColor;
    std::optional<double> fontSize;
    std::optional<kit::FontWeight> fontWeight;
    std::optional<bool> inputBorder = false;
    ComponentRef icon;
    std::optional<QString> labelText;
    std::optional<QString> helperText;
    std::optional<QString> hintText;
    std::optional<QString> errorText;
    std::optional<kit::EdgeInsets> contentPadding;
    ComponentRef prefixIcon;
    std::optional<QString> prefixText;
    ComponentRef suffixIcon;
    std::optional<QString> suffixText;
    std::optional<kit::TextInputType> textInputType;
    std::optional<QString> data;
    std::optional<kit::TextAlignVertical> textAlignVertical;

    const std::shared_ptr<kit::TextEditingController> controller;
    const std::shared_ptr<kit::FocusNode> focusNode;

    static KeyTable<TextFieldT> describe();
    // The controller shows `data` (the empty text for none); a replaced text has no selection.
    void afterConstruct();
    ComponentRef fromJson(const base::Value& json, bool clone = false) override;
    base::Value toJson() const override;
    void setValue(const QString& key, const base::Value& value, Component* trigger = nullptr) override;
    ComponentRef clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) override;
    ExtendedMethodList getExtendedMethodList() override;
    kit::WidgetRef build() override;

    // Script methods. `end` -1 or past the text means the end; a start outside the text is refused.
    void select(std::int64_t start = 0, std::int64_t end = -1);
    void requestFocus();
    base::Value getOffset() const;
    // What the view reports for each edit of the user: `data` first, then the bound function.
    void textChanged(const QString& text);

private:
    void focusChanged();
    bool hadFocus_ = false;
    int focusListener_ = 0;
};
