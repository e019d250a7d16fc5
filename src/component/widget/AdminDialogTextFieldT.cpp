/*
 * Joins a dialog's text input to the component engine. Text lives in two places, the `data`
 * property and the text controller: changes from documents, scripts and cloning flow from `data`
 * to the controller through `afterConstruct`, and edits by the user flow back through
 * `textChanged`. Focus changes arrive through a listener on the focus node, and submitting is
 * passed to the parent dialog. The view's callbacks hold the component weakly.
 */
#include "component/widget/AdminDialogTextFieldT.h"

#include "component/middleWidget/AdminDialogTextField.h"
#include "component/widget/BaseDialogT.h"
#include "component/widget/EventCallbacks.h"
#include "component/widget/TextFieldItemT.h"
#include "kit/focus/Focus.h"
#include "kit/text/TextEditing.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

AdminDialogTextFieldT::AdminDialogTextFieldT()
    : Descriptor(u"弹框输入"_s, u"AdminDialogTextFieldT"_s, u"suffix"_s)
    , controller(std::make_shared<kit::TextEditingController>())
    , focusNode(std::make_shared<kit::FocusNode>()) {
    // The listener captures a bare `this`, so its handle is kept for the destructor to remove it.
    focusListener_ = focusNode->addListener([this] { focusChanged(); });
    afterConstruct();
}

AdminDialogTextFieldT::~AdminDialogTextFieldT() {
    // A view may still hold the node for a moment after the descriptor has gone.
    focusNode->removeListener(focusListener_);
}

KeyTable<AdminDialogTextFieldT> AdminDialogTextFieldT::describe() {
    using S = AdminDialogTextFieldT;
    return KeyTable<S>()
        .alias()
        .prop<RequiredString>(u"data"_s, &S::data)
        .prop(u"hintText"_s, &S::hintText)
        .prop<CastInt>(u"maxLines"_s, &S::maxLines)
        .prop<CastDouble>(u"height"_s, &S::height)
        .prop(u"keyboardType"_s, &S::keyboardType)
        .prop(u"textAlign"_s, &S::textAlign)
        .prop(u"readOnly"_s, &S::readOnly)
        .prop(u"autofocus"_s, &S::autofocus)
        .prop(u"isDense"_s, &S::isDense)
        .prop(u"suffixText"_s, &S::suffixText)
        .slot(u"suffix"_s, &S::suffix)
        .prop(u"prefixText"_s, &S::prefixText)
        .slot(u"prefix"_s, &S::prefix)
        .prop(u"isDialog"_s, &S::isDialog)
        .prop(u"isClear"_s, &S::isClear)
        .prop(u"isMinin"_s, &S::isMinin)
        .prop(u"isBorder"_s, &S::isBorder)
        .prop(u"autoSelectAll"_s, &S::autoSelectAll)
        .event(u"onChanged"_s);
}

void AdminDialogTextFieldT::afterConstruct() {
    const QString text = data.value_or(QString());
    // Setting the value also resets the selection to -1, -1. Skipping equal text leaves the cursor
    // where it is, for example when `data` is set to the text already shown.
    if (controller->text() != text) controller->setValue({.text = text, .selection = {-1, -1}});
}

ComponentRef AdminDialogTextFieldT::fromJson(const Value& json, bool clone) {
    ComponentRef result = Descriptor::fromJson(json, clone);
    // With `clone` set the controller is left alone here; `clone` below updates the copy itself.
    if (!clone) afterConstruct();
    return result;
}

void AdminDialogTextFieldT::setValue(const QString& key, const Value& value, Component* trigger) {
    Descriptor::setValue(key, value, trigger);
    // The base call must come first, since `afterConstruct` reads the stored `data`. Other keys do
    // not touch the text.
    if (key == u"data"_s) afterConstruct();
}

ComponentRef AdminDialogTextFieldT::clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) {
    ComponentRef copy = Descriptor::clone(parent, key, index, cloneMap);
    // The controller is not in the key table, so the copied `data` has to be put into it
    // separately.
    static_cast<AdminDialogTextFieldT&>(*copy).afterConstruct();
    return copy;
}

void AdminDialogTextFieldT::select() {
    // The range runs from 0 to the length in UTF-16 units: "12.50" selects 0 to 5, and an empty
    // text gives 0 to 0.
    controller->setSelection({0, static_cast<int>(controller->text().size())});
}

void AdminDialogTextFieldT::focusChanged() {
    const bool has = focusNode->hasFocus();
    // Notifications that leave the focus state as it was stop here, so the event and the text
    // changes below run once for each real change.
    if (has == hadFocus_) return;
    hadFocus_ = has;
    // Not in the key table, but bound under the usual event name.
    if (auto fn = componentGetEventMethod(this, u"onFocusChanged"_s)) {
        const Value arg(has);
        invokeDetached(fn, scriptArgs(std::span<const Value>(&arg, 1)));
    }
    if (autoSelectAll.value_or(false)) select();
    // A shown zero gives way to typing; `data` keeps it until the next edit.
    if (data == u"0"_s || data == u"0.00"_s) controller->clear();
}

void AdminDialogTextFieldT::textChanged(const QString& text) {
    // Assigned directly rather than through `setValue`, because the controller already holds this
    // text and needs no update.
    data = text;
    if (auto fn = componentGetEventMethod(this, u"onChanged"_s)) invokeDetached(fn, scriptArgs({}));
}

void AdminDialogTextFieldT::submitted() {
    auto holder = parent.lock();
    // The cast gives null both for a missing parent and for one of another type, so submitting
    // does nothing there.
    if (!dynamic_cast<BaseDialogT*>(holder.get())) return;
    // The event is looked up on the dialog, not on this field, and nothing runs if the result is
    // empty.
    if (auto confirm = component_events::noArgs(componentGetEventMethod(holder.get(), u"onConfirm"_s))) confirm();
}

kit::WidgetRef AdminDialogTextFieldT::build() {
    std::weak_ptr<Component> weak = weak_from_this();
    // Each callback locks for its own call only. The view therefore never keeps the component
    // alive, and a late edit or submit after its end is ignored.
    auto self = [weak] { return std::static_pointer_cast<AdminDialogTextFieldT>(weak.lock()); };
    // A null property falls back here to the same default as its field, so a null `autofocus`
    // still means true. `maxLines`, `height`, `keyboardType` and the two affix texts go on as null
    // instead.
    return kit::make<AdminDialogTextField>({.controller = controller,
                                            .hintText = hintText.value_or(QString()),
                                            .maxLines = maxLines,
                                            .height = height,
                                            .keyboardType = keyboardType,
                                            .textAlign = textAlign.value_or(kit::TextAlign::start),
                                            .readOnly = readOnly.value_or(false),
                                            .focusNode = focusNode,
                                            .autofocus = autofocus.value_or(true),
                                            .isDense = isDense.value_or(true),
                                            .suffixText = suffixText,
                                            .suffix = suffix ? suffix->builder() : nullptr,
                                            .prefixText = prefixText,
                                            .prefix = prefix ? prefix->builder() : nullptr,
                                            .isDialog = isDialog.value_or(true),
                                            .isBorder = isBorder.value_or(false),
                                            .isClear = isClear.value_or(true),
                                            .isMinin = isMinin.value_or(false),
                                            .onChanged =
                                                [self](const QString& text) {
                                                    if (auto s = self()) s->textChanged(text);
                                                },
                                            .onSubmitted =
                                                [self] {
                                                    if (auto s = self()) s->submitted();
                                                }});
}
