/*
 * Keeps `data` and the text controller of a one-line form field in step. Text from a document, a
 * script or a clone is stored in `data` first and then pushed into the controller by
 * afterConstruct. Edits by the user travel the other way through textChanged, which also starts
 * the bound function. Saving passes the JSON through withoutHiddenText together with the password
 * flag.
 */
#include "component/widget/TextFieldItemT.h"

#include "component/middleWidget/TextFieldItemM.h"
#include "component/widget/HiddenText.h"
#include "kit/text/TextEditing.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

std::optional<QString> RequiredString::set(const Value& v) {
    // The value is not converted: a number such as 5 is refused just like null, instead of
    // becoming the text "5".
    if (!v.isString()) throwValueTypeError(v, u"String"_s);
    return v.toString();
}

TextFieldItemT::TextFieldItemT()
    : Descriptor(u"输入框"_s, u"TextFieldItemT"_s, QString())
    , controller(std::make_shared<kit::TextEditingController>()) {
    // Members are initialised before this body runs, so `data` already holds the empty text here.
    afterConstruct();
}

KeyTable<TextFieldItemT> TextFieldItemT::describe() {
    return KeyTable<TextFieldItemT>()
        .alias()
        .prop(u"title"_s, &TextFieldItemT::title)
        .prop(u"hintText"_s, &TextFieldItemT::hintText)
        .prop<RequiredString>(u"data"_s, &TextFieldItemT::data)
        .prop(u"keyboardType"_s, &TextFieldItemT::keyboardType)
        .prop<CastInt>(u"maxLength"_s, &TextFieldItemT::maxLength)
        .prop(u"autoFocus"_s, &TextFieldItemT::autoFocus)
        .prop(u"enabled"_s, &TextFieldItemT::enabled)
        .prop(u"isInputPwd"_s, &TextFieldItemT::isInputPwd)
        .prop(u"isClear"_s, &TextFieldItemT::isClear)
        .prop(u"isRequired"_s, &TextFieldItemT::isRequired)
        .prop(u"isTips"_s, &TextFieldItemT::isTips)
        .prop(u"tipsText"_s, &TextFieldItemT::tipsText)
        .prop(u"titleWidthLimit"_s, &TextFieldItemT::titleWidthLimit)
        .prop<CastInt>(u"infoIndex"_s, &TextFieldItemT::infoIndex)
        .event(u"getVCode"_s)
        .event(u"onChange"_s);
}

void TextFieldItemT::afterConstruct() {
    const QString text = data.value_or(QString());
    // Equal texts are left alone because setting the value also resets the selection to -1, -1; a
    // script that writes back what was just typed would otherwise cost the user the caret.
    if (controller->text() != text) controller->setValue({.text = text, .selection = {-1, -1}});
}

ComponentRef TextFieldItemT::fromJson(const Value& json, bool clone) {
    ComponentRef result = Descriptor::fromJson(json, clone);
    if (!clone) {
        // Filled in before the push, so that `data` and the controller agree on the empty text.
        if (!data) data = QString();
        afterConstruct();
    }
    return result;
}

void TextFieldItemT::setValue(const QString& key, const Value& value, Component* trigger) {
    Descriptor::setValue(key, value, trigger);
    // Must follow the base call, since afterConstruct reads the text from `data` and not from the
    // argument.
    if (key == u"data"_s) afterConstruct();
}

Value TextFieldItemT::toJson() const {
    return withoutHiddenText(Descriptor::toJson(), isInputPwd.value_or(false));
}

ComponentRef TextFieldItemT::clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) {
    ComponentRef copy = Descriptor::clone(parent, key, index, cloneMap);
    // The push brings the copy's controller in line with its `data`. The cast relies on the base
    // clone returning a TextFieldItemT.
    static_cast<TextFieldItemT&>(*copy).afterConstruct();
    return copy;
}

void TextFieldItemT::textChanged(const QString& text) {
    // The bound function is not given the text, so a script that reads `data` must already find
    // the edit there.
    data = text;
    if (auto fn = componentGetEventMethod(this, u"onChange"_s)) invokeDetached(fn, scriptArgs({}));
}

kit::WidgetRef TextFieldItemT::build() {
    std::weak_ptr<Component> weak = weak_from_this();
    return kit::make<TextFieldItem>({.controller = controller,
                                     .title = title.value_or(QString()),
                                     .hintText = hintText.value_or(QString()),
                                     .keyboardType = keyboardType,
                                     .maxLength = maxLength,
                                     .autoFocus = autoFocus.value_or(false),
                                     .enabled = enabled.value_or(true),
                                     .isInputPwd = isInputPwd.value_or(false),
                                     .isClear = isClear.value_or(false),
                                     .isRequired = isRequired.value_or(false),
                                     .isTips = isTips.value_or(false),
                                     .tipsText = tipsText.value_or(QString()),
                                     .titleWidthLimit = titleWidthLimit.value_or(true),
                                     .infoIndex = infoIndex,
                                     .getVCode = componentGetEventMethod(this, u"getVCode"_s),
                                     .onChanged = [weak](const QString& text) {
                                         // The view may still report an edit after the descriptor
                                         // is gone; the lock then fails and the edit is dropped.
                                         if (auto self = std::static_pointer_cast<TextFieldItemT>(weak.lock()))
                                             self->textChanged(text);
                                     }});
}
