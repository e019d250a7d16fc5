/*
 * Offers documents a desk picker and hands its properties to the middle widget that draws it. A
 * new descriptor starts with sample zones and desks in `listData`, and the property table binds
 * the JSON keys to the fields that `build` reads. Picks come back through one callback, which
 * stores the selection and then starts the script event.
 */
#include "component/widget/AdminExpansionPanelSelectT.h"

#include "base/Json.h"
#include "component/middleWidget/AdminExpansionPanelSelectM.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

AdminExpansionPanelSelectT::AdminExpansionPanelSelectT()
    : Descriptor(u"选择台桌"_s, u"AdminExpansionPanelSelectT"_s, QString())
    , listData(base::jsonDecode(
          uR"([{"menu_name":"一区","desk":[{"id":31,"desk_name":"第一个"},{"id":32,"desk_name":"第二个"}]},)"
          uR"({"menu_name":"二区","desk":[{"id":34,"desk_name":"第三个"},{"id":36,"desk_name":"第四个"}]},)"
          uR"({"menu_name":"三区","desk":[{"id":38,"desk_name":"第五个"},{"id":40,"desk_name":"第六个"}]}])"_s)) {}

KeyTable<AdminExpansionPanelSelectT> AdminExpansionPanelSelectT::describe() {
    using S = AdminExpansionPanelSelectT;
    return KeyTable<S>()
        .alias()
        .prop<SharedDataCodec>(u"listData"_s, &S::listData)
        .prop(u"mainKey"_s, &S::mainKey)
        .prop(u"menuKey"_s, &S::menuKey)
        .prop<SharedDataCodec>(u"selectedIdList"_s, &S::selectedIdList)
        .event(u"onSelected"_s);
}

kit::WidgetRef AdminExpansionPanelSelectT::build() {
    // The view's callback holds the descriptor weakly, so a view that outlives it does not keep it
    // alive; a late pick is then dropped.
    std::weak_ptr<Component> weak = weak_from_this();
    return kit::make<AdminExpansionPanelSelectM>(
        {.listData = listData,
         .mainKey = mainKey.value_or(QString()),
         .menuKey = menuKey.value_or(QString()),
         .selectedIdList = selectedIdList,
         .onResult = [weak](const Value& picked) {
             auto self = std::static_pointer_cast<AdminExpansionPanelSelectT>(weak.lock());
             if (!self) return;
             // Stored before the event starts, because the script is not handed the selection and
             // has to read it from `selectedIdList`.
             self->selectedIdList = picked;
             if (auto fn = componentGetEventMethod(self.get(), u"onSelected"_s)) invokeDetached(fn, scriptArgs({}));
         }});
}
