/*
 * Backs a notice banner by listing its keys in describe() and turning the current values into a
 * TipTagsM widget in build(). The banner's behaviour is left to that widget, which receives both
 * selected settings and the component itself. dismissalKey() derives a name from the component id,
 * so it stays the same across builds as long as the id does.
 */
#include "component/widget/TipTagsT.h"

#include "component/middleWidget/TipTagsM.h"
#include "component/widget/EventCallbacks.h"

using namespace Qt::Literals::StringLiterals;

// The header gives these fields no initial values, so a setting dropped from this list would start
// as null instead of as true, false or a text.
TipTagsT::TipTagsT()
    : Descriptor(u"提示标签"_s, u"TipTagsT"_s, u"child"_s)
    , tipsText(u"瓦恩，雕刻你的创造！"_s)
    , isHide(false)
    , isShowTipsIcon(true)
    , autoShowOrHide(true)
    , allowCustomEvents(false)
    , customEventsTitle(u"去处理"_s) {}

KeyTable<TipTagsT> TipTagsT::describe() {
    return KeyTable<TipTagsT>()
        .alias()
        .prop(u"tipsText"_s, &TipTagsT::tipsText)
        .prop(u"isHide"_s, &TipTagsT::isHide)
        .prop(u"isShowTipsIcon"_s, &TipTagsT::isShowTipsIcon)
        .prop(u"autoShowOrHide"_s, &TipTagsT::autoShowOrHide)
        .prop(u"allowCustomEvents"_s, &TipTagsT::allowCustomEvents)
        .prop(u"customEventsTitle"_s, &TipTagsT::customEventsTitle)
        .event(u"onCustomEvents"_s)
        .slot(u"child"_s, &TipTagsT::child);
}

// Id 42 gives "tipTags_42"; without an id the result is empty, so that components lacking one
// don't share a key.
std::optional<QString> TipTagsT::dismissalKey() const {
    if (!componentId) return std::nullopt;
    return u"tipTags_"_s + QString::number(*componentId);
}

// shared_from_this() needs the component to be owned by a shared_ptr already, so build() can't run
// on a stack object. The text, isHide and isShowTipsIcon are not among the arguments; they are
// reachable only through the component pointer.
kit::WidgetRef TipTagsT::build() {
    return kit::make<TipTagsM>(
        {.component = std::static_pointer_cast<TipTagsT>(shared_from_this()),
         .child = child ? child->builder() : nullptr,
         .autoShowOrHide = autoShowOrHide,
         .allowCustomEvents = allowCustomEvents,
         .customEventsTitle = customEventsTitle,
         .onCustomEvents = component_events::noArgs(componentGetEventMethod(this, u"onCustomEvents"_s))});
}
