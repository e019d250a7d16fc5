/*
 * Runs a text input row whose text lives in two places, the text member and the controller.
 * Changes from the document side set the member first and then call afterConstruct() to bring the
 * controller in line. Edits in the view come back through textChanged(), which stores the text and
 * then raises onChanged. build() gives the view the same controller each time.
 */
#include "component/widget/WItemTextFieldT.h"

#include "component/middleWidget/card/item/WItemTextField.h"
#include "component/widget/EventCallbacks.h"
#include "component/widget/FormFamily.h"
#include "kit/text/TextEditing.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

WItemTextFieldT::WItemTextFieldT()
    : Descriptor(u"输入框条目"_s, u"WItemTextFieldT"_s, u"action"_s)
    , controller(std::make_shared<kit::TextEditingController>()) {
    // Runs in the body, when text and the controller both exist.
    afterConstruct();
}

KeyTable<WItemTextFieldT> WItemTextFieldT::describe() {
    return KeyTable<WItemTextFieldT>()
        .alias()
        .prop(u"title"_s, &WItemTextFieldT::title)
        .prop(u"remark"_s, &WItemTextFieldT::remark)
        .prop(u"tooltip"_s, &WItemTextFieldT::tooltip)
        .prop(u"text"_s, &WItemTextFieldT::text)
        .prop(u"hintText"_s, &WItemTextFieldT::hintText)
        .prop(u"suffixText"_s, &WItemTextFieldT::suffixText)
        .prop<CastInt>(u"maxLength"_s, &WItemTextFieldT::maxLength)
        .prop<CastInt>(u"maxLines"_s, &WItemTextFieldT::maxLines)
        .prop(u"readOnly"_s, &WItemTextFieldT::readOnly)
        .prop(u"textInputType"_s, &WItemTextFieldT::textInputType)
        .prop(u"autoSelectAll"_s, &WItemTextFieldT::autoSelectAll)
        .event(u"onChanged"_s)
        .event(u"onEditingComplete"_s)
        .event(u"onFocusChanged"_s)
        .prop<CastDouble>(u"itemHeight"_s, &WItemTextFieldT::itemHeight)
        .prop<CastDouble>(u"indent"_s, &WItemTextFieldT::indent)
        .prop<CastDouble>(u"endIndent"_s, &WItemTextFieldT::endIndent)
        .slot(u"leading"_s, &WItemTextFieldT::leading)
        .slot(u"action"_s, &WItemTextFieldT::action)
        .prop(u"borderColor"_s, &WItemTextFieldT::borderColor)
        .event(u"onTap"_s);
}

void WItemTextFieldT::afterConstruct() {
    // An empty optional counts as a null QString, which Qt compares as equal to an empty string,
    // so a controller without text is left alone.
    const QString shown = text.value_or(QString());
    if (controller->text() != shown) controller->setText(shown);
}

ComponentRef WItemTextFieldT::fromJson(const Value& json, bool clone) {
    // The base call returns the object to finish, so the steps below work on that result and not
    // on this.
    ComponentRef result = Descriptor::fromJson(json, clone);
    auto& target = static_cast<WItemTextFieldT&>(*result);
    // Keeps the member a real string, in line with the refusal of null in setValue().
    if (!target.text) target.text = QString();
    // The constructor could only show the starting text; the one just read needs a second pass.
    target.afterConstruct();
    return result;
}

void WItemTextFieldT::setValue(const QString& key, const Value& value, Component* trigger) {
    // The check comes before the base call, so a refused null changes neither the member nor the
    // controller.
    if (key == u"text"_s && value.isNull()) throwValueTypeError(value, u"String"_s);
    Descriptor::setValue(key, value, trigger);
    // Must follow the base call, because it copies the stored text. Other keys have no counterpart
    // in the controller.
    if (key == u"text"_s) afterConstruct();
}

ComponentRef WItemTextFieldT::clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) {
    ComponentRef copy = Descriptor::clone(parent, key, index, cloneMap);
    // The copy owns a controller of its own, which has to show the copied text; if it already
    // does, this changes nothing.
    static_cast<WItemTextFieldT&>(*copy).afterConstruct();
    return copy;
}

void WItemTextFieldT::textChanged(const QString& newText) {
    // Stored before the event, so a bound function that reads text finds the new one.
    text = newText;
    form_family::raise(this, u"onChanged"_s, Value(newText));
}

kit::WidgetRef WItemTextFieldT::build() {
    // The edit callback holds a weak pointer, so a widget that is still around does not keep its
    // descriptor alive.
    std::weak_ptr<Component> weak = weak_from_this();
    // Clamped as a 64-bit number before the cast, so it fits an int: empty or 0 gives 1, and 5000
    // gives 1000.
    const auto lines = static_cast<int>(std::clamp<std::int64_t>(maxLines.value_or(1), 1, 1000));
    // A maxLength that is empty, 0 or negative becomes nullopt. Others are capped at 1 << 30
    // before the cast: 20 stays 20, and 3000000000 becomes 1073741824.
    return kit::make<WItemTextField>(
        {.controller = controller,
         .title = title.value_or(QString()),
         .remark = remark.value_or(QString()),
         .text = text.value_or(QString()),
         .hintText = hintText,
         .suffixText = suffixText,
         .readOnly = readOnly.value_or(false),
         .autoSelectAll = autoSelectAll.value_or(false),
         .maxLength = maxLength && *maxLength > 0
                          ? std::optional<int>(static_cast<int>(std::min<std::int64_t>(*maxLength, 1 << 30)))
                          : std::nullopt,
         .maxLines = lines,
         .textInputType = textInputType,
         .onChanged =
             [weak](const QString& t) {
                 // The locked pointer keeps the descriptor alive until the call ends, even if the
                 // bound function drops the component. If it is already gone, the edit is ignored.
                 if (auto self = std::static_pointer_cast<WItemTextFieldT>(weak.lock())) self->textChanged(t);
             },
         .onTap = component_events::noArgs(componentGetEventMethod(this, u"onTap"_s)),
         .onEditingComplete = component_events::noArgs(componentGetEventMethod(this, u"onEditingComplete"_s)),
         .onFocusChanged = component_events::oneArg<bool>(componentGetEventMethod(this, u"onFocusChanged"_s),
                                                          [](bool focused) { return Value(focused); }),
         .leading = form_family::slotView(leading),
         .action = form_family::slotView(action),
         .tooltip = tooltip,
         .borderColor = borderColor,
         .indent = indent.value_or(0),
         .endIndent = endIndent.value_or(0),
         .itemHeight = itemHeight});
}
