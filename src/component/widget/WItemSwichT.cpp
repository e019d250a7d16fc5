/*
 * Describes a row with a switch and builds its WItemSwich. describe() ties the document keys to
 * the members and passes the table through item_row::keys, and build() gives the view the current
 * position and a function to call on a flip. The new position takes effect only once something
 * sets the value member.
 */
#include "component/widget/WItemSwichT.h"

#include "component/enum/EItemTitleShowType.h"
#include "component/middleWidget/card/item/WItemSwich.h"
#include "component/widget/EventCallbacks.h"
#include "component/widget/FormFamily.h"
#include "component/widget/ItemRowKeys.h"

using namespace Qt::Literals::StringLiterals;

WItemSwichT::WItemSwichT()
    : Descriptor(u"开关条目"_s, u"WItemSwichT"_s, u"action"_s) {}

KeyTable<WItemSwichT> WItemSwichT::describe() {
    return item_row::keys(KeyTable<WItemSwichT>()
                              .alias()
                              .prop(u"title"_s, &WItemSwichT::title)
                              .prop(u"remark"_s, &WItemSwichT::remark)
                              .prop(u"value"_s, &WItemSwichT::value)
                              .event(u"onChanged"_s)
                              .prop(u"titleShowType"_s, &WItemSwichT::titleShowType)
                              .slot(u"leading"_s, &WItemSwichT::leading)
                              .slot(u"action"_s, &WItemSwichT::action));
}

// With value false, a flip calls the bound function with true, wrapped as a base::Value, while the
// member is still false. An empty value counts as off, an empty title or remark as an empty
// string.
kit::WidgetRef WItemSwichT::build() {
    // The switch never writes `value`: the bound function gets the proposed position and decides.
    return kit::make<WItemSwich>(
        {.title = title.value_or(QString()),
         .remark = remark.value_or(QString()),
         .value = value.value_or(false),
         .onChanged = component_events::oneArg<bool>(componentGetEventMethod(this, u"onChanged"_s),
                                                     [](bool position) { return base::Value(position); }),
         .titleShowType = titleShowType.value_or(EItemTitleShowType::nomal),
         .leading = form_family::slotView(leading),
         .action = form_family::slotView(action),
         .row = item_row::look(this, *this)});
}
