/*
 * Keeps the text of a sign-in input in step in two places: the `data` property, which documents
 * and scripts see, and the controller that the view edits. Changes from JSON, `setValue` or
 * cloning reach `data` first, and `afterConstruct` then carries them to the controller. Edits by
 * the user go the other way, through `textChanged`, which updates `data` and starts the script
 * event.
 */
#include "component/widget/AdminLoginTextFieldT.h"

#include "component/middleWidget/AdminLoginTextField.h"
#include "component/widget/HiddenText.h"
#include "component/widget/TextFieldItemT.h"
#include "kit/text/TextEditing.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

AdminLoginTextFieldT::AdminLoginTextFieldT()
    : Descriptor(u"登录输入"_s, u"AdminLoginTextFieldT"_s, QString())
    , controller(std::make_shared<kit::TextEditingController>()) {
    afterConstruct();
}

KeyTable<AdminLoginTextFieldT> AdminLoginTextFieldT::describe() {
    return KeyTable<AdminLoginTextFieldT>()
        .alias()
        .prop<RequiredString>(u"data"_s, &AdminLoginTextFieldT::data)
        .prop<CastInt>(u"maxLength"_s, &AdminLoginTextFieldT::maxLength)
        .prop(u"autoFocus"_s, &AdminLoginTextFieldT::autoFocus)
        .prop(u"keyboardType"_s, &AdminLoginTextFieldT::keyboardType)
        .prop(u"hintText"_s, &AdminLoginTextFieldT::hintText)
        .prop(u"isInputPwd"_s, &AdminLoginTextFieldT::isInputPwd)
        .event(u"getVCode"_s)
        .event(u"onChanged"_s);
}

void AdminLoginTextFieldT::afterConstruct() {
    const QString text = data.value_or(QString());
    // Setting the value also replaces the selection, so equal text is left alone. Otherwise,
    // writing back a text that the user has just typed would lose the cursor position.
    if (controller->text() != text) controller->setValue({.text = text, .selection = {-1, -1}});
}

ComponentRef AdminLoginTextFieldT::fromJson(const Value& json, bool clone) {
    ComponentRef result = Descriptor::fromJson(json, clone);
    // With `clone` set, the controller is not updated here; the `clone` method does that itself
    // once it has its copy.
    if (!clone) {
        if (!data) data = QString();
        afterConstruct();
    }
    return result;
}

Value AdminLoginTextFieldT::toJson() const {
    // The base class writes the properties first, and the helper then works on the finished JSON.
    // A password flag without a value counts as false.
    return withoutHiddenText(Descriptor::toJson(), isInputPwd.value_or(false));
}

void AdminLoginTextFieldT::setValue(const QString& key, const Value& value, Component* trigger) {
    // The base class has to store the property first, because `afterConstruct` takes the text from
    // `data`. Other keys leave the controller alone.
    Descriptor::setValue(key, value, trigger);
    if (key == u"data"_s) afterConstruct();
}

ComponentRef AdminLoginTextFieldT::clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) {
    ComponentRef copy = Descriptor::clone(parent, key, index, cloneMap);
    // Needed after the base class has made the copy, since the copy's controller takes its text
    // from the copy's own `data`.
    static_cast<AdminLoginTextFieldT&>(*copy).afterConstruct();
    return copy;
}

void AdminLoginTextFieldT::textChanged(const QString& text) {
    // `data` changes before the script starts, so a script that reads the property finds the new
    // text.
    data = text;
    if (auto fn = componentGetEventMethod(this, u"onChanged"_s)) invokeDetached(fn, scriptArgs({}));
}

kit::WidgetRef AdminLoginTextFieldT::build() {
    std::weak_ptr<Component> weak = weak_from_this();
    // `getVCode` is looked up while building and handed to the view, whereas `onChanged` is looked
    // up again at each edit.
    return kit::make<AdminLoginTextField>({.controller = controller,
                                           .maxLength = maxLength,
                                           .autoFocus = autoFocus.value_or(false),
                                           .keyboardType = keyboardType,
                                           .hintText = hintText.value_or(QString()),
                                           .isInputPwd = isInputPwd.value_or(false),
                                           .getVCode = componentGetEventMethod(this, u"getVCode"_s),
                                           .onChanged = [weak](const QString& text) {
                                               if (auto self =
                                                       std::static_pointer_cast<AdminLoginTextFieldT>(weak.lock()))
                                                   self->textChanged(text);
                                           }});
}
