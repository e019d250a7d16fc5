/*
 * Describes a titled switch row and carries the user's flip back into the component. The widget
 * calls flipped() with the new state, which is stored under the value key before onChanged is
 * raised, so the bound function can read it there.
 */
#include "component/widget/SwitchListTileItemT.h"

#include "component/middleWidget/SwitchListTileItemM.h"

using namespace Qt::Literals::StringLiterals;

SwitchListTileItemT::SwitchListTileItemT()
    : Descriptor(u"表单开关"_s, u"SwitchListTileItemT"_s, QString()) {}

KeyTable<SwitchListTileItemT> SwitchListTileItemT::describe() {
    return KeyTable<SwitchListTileItemT>()
        .alias()
        .prop(u"title"_s, &SwitchListTileItemT::title)
        .prop(u"value"_s, &SwitchListTileItemT::value)
        .event(u"onChanged"_s);
}

void SwitchListTileItemT::flipped(bool now) {
    setValue(u"value"_s, base::Value(now));
    raiseDetached(this, u"onChanged"_s);
}

kit::WidgetRef SwitchListTileItemT::build() {
    // The widget's callback holds the row weakly; a flip that arrives after the component is gone
    // does nothing.
    std::weak_ptr<Component> weak = weak_from_this();
    return kit::make<SwitchListTileItem>(
        {.title = title.value_or(QString()), .value = value.value_or(false), .onChanged = [weak](bool now) {
             if (auto self = std::static_pointer_cast<SwitchListTileItemT>(weak.lock())) self->flipped(now);
         }});
}
