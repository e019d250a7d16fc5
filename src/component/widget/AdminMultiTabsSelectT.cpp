/*
 * Offers documents a picker that walks a hierarchy through tabs and keeps the id and name of the
 * record chosen. `build` passes the records and labels to the middle widget, and its callback
 * writes the result into the properties before starting the script event.
 */
#include "component/widget/AdminMultiTabsSelectT.h"

#include "component/middleWidget/AdminMultiTabsSelectM.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

AdminMultiTabsSelectT::AdminMultiTabsSelectT()
    : Descriptor(u"mTabs"_s, u"AdminMultiTabsSelectT"_s, QString()) {}

KeyTable<AdminMultiTabsSelectT> AdminMultiTabsSelectT::describe() {
    using S = AdminMultiTabsSelectT;
    return KeyTable<S>()
        .alias()
        .prop<SharedDataCodec>(u"listData"_s, &S::listData)
        .prop(u"title"_s, &S::title)
        .prop(u"showKey"_s, &S::showKey)
        .prop<CastInt>(u"selectedId"_s, &S::selectedId)
        .prop(u"selectedName"_s, &S::selectedName)
        .prop<SharedDataCodec>(u"extraData"_s, &S::extraData)
        .event(u"onSelected"_s);
}

kit::WidgetRef AdminMultiTabsSelectT::build() {
    std::weak_ptr<Component> weak = weak_from_this();
    // The earlier choice is not among the values passed on: `selectedId` and `selectedName` are
    // results only, and setting them does not preselect a record in the view.
    return kit::make<AdminMultiTabsSelectM>({.listData = listData,
                                             .title = title.value_or(QString()),
                                             .showKey = showKey.value_or(u"name"_s),
                                             .extraData = extraData,
                                             .onSelected = [weak](const Value& id, const QString& name) {
                                                 auto self =
                                                     std::static_pointer_cast<AdminMultiTabsSelectT>(weak.lock());
                                                 if (!self) return;
                                                 // An id that is not an integer clears the field
                                                 // instead of leaving the previous one. For example,
                                                 // 12 is stored as 12, while the text "12" leaves
                                                 // `selectedId` empty, though the name is still
                                                 // updated.
                                                 self->selectedId =
                                                     id.isInt() ? std::optional(id.toInt()) : std::nullopt;
                                                 self->selectedName = name;
                                                 // Looked up at the time of the choice, after both
                                                 // fields are set, so the script that starts reads a
                                                 // matching id and name.
                                                 if (auto fn = componentGetEventMethod(self.get(), u"onSelected"_s))
                                                     invokeDetached(fn, scriptArgs({}));
                                             }});
}
