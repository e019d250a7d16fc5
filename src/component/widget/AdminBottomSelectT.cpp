/*
 * Connects the bottom selection widget to the component engine. The key table exposes the
 * properties to documents and scripts, `build` passes their current values to the widget, and the
 * widget's result comes back through `chosen`, which stores it and starts the event.
 */
#include "component/widget/AdminBottomSelectT.h"

#include "component/middleWidget/AdminBottomSelectM.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

AdminBottomSelectT::AdminBottomSelectT()
    : Descriptor(u"底部选择"_s, u"AdminBottomSelectT"_s, QString()) {}

KeyTable<AdminBottomSelectT> AdminBottomSelectT::describe() {
    using S = AdminBottomSelectT;
    return KeyTable<S>()
        .alias()
        .prop<SharedDataCodec>(u"listData"_s, &S::listData)
        .prop(u"title"_s, &S::title)
        .prop(u"showKey"_s, &S::showKey)
        .prop(u"idKey"_s, &S::idKey)
        .prop<SharedDataCodec>(u"selectedId"_s, &S::selectedId)
        .prop<SharedDataCodec>(u"selectedMap"_s, &S::selectedMap)
        .prop(u"isMulti"_s, &S::isMulti)
        .event(u"onSelected"_s);
}

void AdminBottomSelectT::chosen(const Value& selection, const Value& entries) {
    // Both fields are set before the event starts, so a bound function that reads them finds the
    // new choice.
    selectedId = selection;
    selectedMap = entries;
    if (auto fn = componentGetEventMethod(this, u"onSelected"_s)) invokeDetached(fn, scriptArgs({}));
}

kit::WidgetRef AdminBottomSelectT::build() {
    // The callback may outlive the component, so it holds only a weak reference and keeps nothing
    // alive.
    std::weak_ptr<Component> weak = weak_from_this();
    return kit::make<AdminBottomSelectM>({.listData = listData,
                                          .title = title.value_or(QString()),
                                          .showKey = showKey,
                                          .idKey = idKey,
                                          .selectedId = selectedId,
                                          .isMulti = isMulti.value_or(false),
                                          .onResult = [weak](const Value& selection, const Value& entries) {
                                              // If the component has gone, the lock gives null,
                                              // the cast keeps it null and the choice is dropped.
                                              if (auto self = std::static_pointer_cast<AdminBottomSelectT>(weak.lock()))
                                                  self->chosen(selection, entries);
                                          }});
}
