/*
 * Describes a row for choosing among values and builds its WItemCheckBox. describe() ties the
 * document keys to the members, and build() passes the choices, the checked value and the bound
 * functions to the view. A change leaves through onChanged, and nothing here writes checkedValue
 * in answer to it.
 */
#include "component/widget/WItemCheckBoxT.h"

#include "component/middleWidget/card/item/WItemCheckBox.h"
#include "component/widget/EventCallbacks.h"
#include "component/widget/FormFamily.h"

using namespace Qt::Literals::StringLiterals;

WItemCheckBoxT::WItemCheckBoxT()
    : Descriptor(u"单复选条目"_s, u"WItemCheckBoxT"_s, u"action"_s) {}

// The choices and the checked value land in base::Value members, which can hold data of differing
// types, while the three measures are cast to double.
KeyTable<WItemCheckBoxT> WItemCheckBoxT::describe() {
    return KeyTable<WItemCheckBoxT>()
        .alias()
        .prop(u"title"_s, &WItemCheckBoxT::title)
        .prop(u"remark"_s, &WItemCheckBoxT::remark)
        .prop(u"values"_s, &WItemCheckBoxT::values)
        .prop(u"checkedValue"_s, &WItemCheckBoxT::checkedValue)
        .prop(u"displayKey"_s, &WItemCheckBoxT::displayKey)
        .prop(u"checkKey"_s, &WItemCheckBoxT::checkKey)
        .event(u"onChanged"_s)
        .prop(u"singleCheck"_s, &WItemCheckBoxT::singleCheck)
        .prop(u"wrapLayout"_s, &WItemCheckBoxT::wrapLayout)
        .prop(u"validate"_s, &WItemCheckBoxT::validate)
        .slot(u"leading"_s, &WItemCheckBoxT::leading)
        .slot(u"action"_s, &WItemCheckBoxT::action)
        .prop(u"tooltip"_s, &WItemCheckBoxT::tooltip)
        .prop(u"borderColor"_s, &WItemCheckBoxT::borderColor)
        .prop<CastDouble>(u"indent"_s, &WItemCheckBoxT::indent)
        .prop<CastDouble>(u"endIndent"_s, &WItemCheckBoxT::endIndent)
        .prop<CastDouble>(u"itemHeight"_s, &WItemCheckBoxT::itemHeight)
        .prop(u"inkWell"_s, &WItemCheckBoxT::inkWell)
        .event(u"onTap"_s);
}

// Texts fall back to an empty string, flags to false and the two indents to 0. A base::Value can
// itself be null, so values and checkedValue need no value_or. The tooltip, border colour, item
// height, inkWell and the two key names stay optional all the way to the view.
kit::WidgetRef WItemCheckBoxT::build() {
    // The converter for onChanged returns its argument unchanged because the view already reports
    // a base::Value.
    return kit::make<WItemCheckBox>(
        {.title = title.value_or(QString()),
         .remark = remark.value_or(QString()),
         .values = values,
         .validate = validate.value_or(false),
         .displayKey = displayKey,
         .checkKey = checkKey,
         .checkedValue = checkedValue,
         .singleCheck = singleCheck.value_or(false),
         .wrapLayout = wrapLayout.value_or(false),
         .onChanged = component_events::oneArg<base::Value>(componentGetEventMethod(this, u"onChanged"_s),
                                                            [](const base::Value& v) { return v; }),
         .leading = form_family::slotView(leading),
         .action = form_family::slotView(action),
         .tooltip = tooltip,
         .borderColor = borderColor,
         .indent = indent.value_or(0),
         .endIndent = endIndent.value_or(0),
         .itemHeight = itemHeight,
         .inkWell = inkWell,
         .onTap = component_events::noArgs(componentGetEventMethod(this, u"onTap"_s))});
}
