/*
 * Ties the row's document keys to its fields and turns those fields into a WItemValues view.
 * describe() binds the keys and build() reads the same fields, so a new setting needs an entry in
 * both. A field left unset either gets a fallback in build() or goes on unset for the view to deal
 * with.
 */
#include "component/widget/WItemValuesT.h"

#include "component/enum/EItemValuesShowType.h"
#include "component/middleWidget/card/item/WItemValues.h"
#include "component/widget/EventCallbacks.h"
#include "component/widget/FormFamily.h"

using namespace Qt::Literals::StringLiterals;

// The last argument repeats the key of the `action` slot in describe(); keep the two spelled
// alike.
WItemValuesT::WItemValuesT()
    : Descriptor(u"数组标签条目"_s, u"WItemValuesT"_s, u"action"_s) {}

KeyTable<WItemValuesT> WItemValuesT::describe() {
    // The three double fields go through CastDouble; declare a further one the same way. "onTap"
    // has no field behind it: build() looks its handler up by that name, so the spelling must
    // match there.
    return KeyTable<WItemValuesT>()
        .alias()
        .prop(u"title"_s, &WItemValuesT::title)
        .prop(u"remark"_s, &WItemValuesT::remark)
        .prop(u"values"_s, &WItemValuesT::values)
        .prop(u"valueKey"_s, &WItemValuesT::valueKey)
        .prop(u"hintText"_s, &WItemValuesT::hintText)
        .prop(u"itemValuesShowType"_s, &WItemValuesT::itemValuesShowType)
        .prop(u"separatorText"_s, &WItemValuesT::separatorText)
        .prop(u"wrapLayout"_s, &WItemValuesT::wrapLayout)
        .prop(u"validate"_s, &WItemValuesT::validate)
        .slot(u"leading"_s, &WItemValuesT::leading)
        .slot(u"action"_s, &WItemValuesT::action)
        .prop(u"tooltip"_s, &WItemValuesT::tooltip)
        .prop(u"borderColor"_s, &WItemValuesT::borderColor)
        .prop<CastDouble>(u"indent"_s, &WItemValuesT::indent)
        .prop<CastDouble>(u"endIndent"_s, &WItemValuesT::endIndent)
        .prop<CastDouble>(u"itemHeight"_s, &WItemValuesT::itemHeight)
        .prop(u"inkWell"_s, &WItemValuesT::inkWell)
        .event(u"onTap"_s);
}

// An unset title becomes an empty text here, not the default title a new row carries. `values`,
// `valueKey`, `tooltip`, `borderColor`, `itemHeight` and `inkWell` pass through without a
// fallback, which lets the view tell unset from set; an unset `indent`, by contrast, arrives as 0.
kit::WidgetRef WItemValuesT::build() {
    // A document without a show type shows labels, as a new row does.
    return kit::make<WItemValues>({.title = title.value_or(QString()),
                                   .remark = remark.value_or(QString()),
                                   .values = values,
                                   .valueKey = valueKey,
                                   .hintText = hintText.value_or(QString()),
                                   .itemValuesShowType = itemValuesShowType.value_or(EItemValuesShowType::label),
                                   .separatorText = separatorText.value_or(QString()),
                                   .wrapLayout = wrapLayout.value_or(false),
                                   .validate = validate.value_or(false),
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
