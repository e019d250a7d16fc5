/*
 * Builds a cancel and a confirm button from two texts and two script events. An unset text becomes
 * an empty string, so no label is supplied here.
 */
#include "component/widget/SearchBottomButtonT.h"

#include "component/middleWidget/SearchBottomButtonM.h"
#include "component/widget/EventCallbacks.h"

using namespace Qt::Literals::StringLiterals;

SearchBottomButtonT::SearchBottomButtonT()
    : Descriptor(u"搜底按钮"_s, u"SearchBottomButtonT"_s, QString()) {}

KeyTable<SearchBottomButtonT> SearchBottomButtonT::describe() {
    return KeyTable<SearchBottomButtonT>()
        .alias()
        .prop(u"cancelText"_s, &SearchBottomButtonT::cancelText)
        .prop(u"confirmText"_s, &SearchBottomButtonT::confirmText)
        .event(u"onCancelTap"_s)
        .event(u"onConfirmTap"_s);
}

kit::WidgetRef SearchBottomButtonT::build() {
    // Both events are looked up during the build and not at the tap, unlike the refresh event of
    // RefreshIndicatorT, so a function bound later is picked up by the next build.
    return kit::make<SearchBottomButton>(
        {.cancelText = cancelText.value_or(QString()),
         .confirmText = confirmText.value_or(QString()),
         .onCancel = component_events::noArgs(componentGetEventMethod(this, u"onCancelTap"_s)),
         .onConfirm = component_events::noArgs(componentGetEventMethod(this, u"onConfirmTap"_s))});
}
