/*
 * Describes a titled form row by its keys and builds a SelectedItem from them. Data flows one way,
 * from the keys into the widget: a tap runs the function found for onTap, and a new choice shows
 * up after that function has changed the content key and the row is built again.
 */
#include "component/widget/SelectedItemT.h"

#include "component/middleWidget/SelectedItemM.h"

using namespace Qt::Literals::StringLiterals;

SelectedItemT::SelectedItemT()
    : Descriptor(u"选择项"_s, u"SelectedItemT"_s, u"extraWidget"_s) {}

KeyTable<SelectedItemT> SelectedItemT::describe() {
    return KeyTable<SelectedItemT>()
        .alias()
        .prop(u"title"_s, &SelectedItemT::title)
        .prop(u"content"_s, &SelectedItemT::content)
        .prop(u"textAlign"_s, &SelectedItemT::textAlign)
        .prop(u"textColorLight"_s, &SelectedItemT::textColorLight)
        .prop<CastInt>(u"maxLines"_s, &SelectedItemT::maxLines)
        .prop(u"isRequired"_s, &SelectedItemT::isRequired)
        .prop(u"isTips"_s, &SelectedItemT::isTips)
        .prop(u"tipsText"_s, &SelectedItemT::tipsText)
        .prop(u"titleWidthLimit"_s, &SelectedItemT::titleWidthLimit)
        .prop<CastInt>(u"infoIndex"_s, &SelectedItemT::infoIndex)
        .slot(u"extraWidget"_s, &SelectedItemT::extraWidget)
        .event(u"onTap"_s);
}

kit::WidgetRef SelectedItemT::build() {
    // Keys that were cleared to null are treated in two ways. Texts and flags get a fallback,
    // which is false for the flags except titleWidthLimit, where it is true; textAlign, maxLines
    // and infoIndex are passed on empty, which leaves the choice to the widget. The field
    // defaults, such as maxLines 1, therefore do not come back once a key is null.
    return kit::make<SelectedItem>({.title = title.value_or(QString()),
                                    .content = content.value_or(QString()),
                                    .textAlign = textAlign,
                                    .textColorLight = textColorLight.value_or(false),
                                    .maxLines = maxLines,
                                    .isRequired = isRequired.value_or(false),
                                    .isTips = isTips.value_or(false),
                                    .tipsText = tipsText.value_or(QString()),
                                    .titleWidthLimit = titleWidthLimit.value_or(true),
                                    .infoIndex = infoIndex,
                                    .extra = form_family::slotView(extraWidget),
                                    .onTap = component_events::noArgs(componentGetEventMethod(this, u"onTap"_s))});
}
