/*
 * Describes the general key and value row and builds its WItemKeyValue. The class has two bases:
 * Descriptor handles the component side, and ItemRowKeys carries what such rows share. describe()
 * and build() therefore each have a part of their own and a part left to item_row.
 */
#include "component/widget/WItemKeyValueT.h"

#include "component/enum/EItemTitleShowType.h"
#include "component/middleWidget/card/item/WItemKeyValue.h"
#include "component/widget/EventCallbacks.h"
#include "component/widget/FormFamily.h"
#include "component/widget/ItemRowKeys.h"

using namespace Qt::Literals::StringLiterals;

WItemKeyValueT::WItemKeyValueT()
    : Descriptor(u"通用条目"_s, u"WItemKeyValueT"_s, u"childValue"_s) {}

// The row's own keys are chained first, and the resulting table then passes through
// item_row::keys, which returns the table for the whole class.
KeyTable<WItemKeyValueT> WItemKeyValueT::describe() {
    return item_row::keys(KeyTable<WItemKeyValueT>()
                              .alias()
                              .prop(u"title"_s, &WItemKeyValueT::title)
                              .prop(u"remark"_s, &WItemKeyValueT::remark)
                              .prop(u"titleShowType"_s, &WItemKeyValueT::titleShowType)
                              .slot(u"leading"_s, &WItemKeyValueT::leading)
                              .slot(u"childValue"_s, &WItemKeyValueT::childValue)
                              .slot(u"action"_s, &WItemKeyValueT::action));
}

// The three slots may be empty and go through slotView. look() receives this object both as a
// pointer and as a reference, and supplies the whole row argument.
kit::WidgetRef WItemKeyValueT::build() {
    // A hand-written document may leave out what the row needs: it then shows an empty title in the plain style.
    return kit::make<WItemKeyValue>({.title = title.value_or(QString()),
                                     .remark = remark.value_or(QString()),
                                     .titleShowType = titleShowType.value_or(EItemTitleShowType::nomal),
                                     .leading = form_family::slotView(leading),
                                     .childValue = form_family::slotView(childValue),
                                     .action = form_family::slotView(action),
                                     .row = item_row::look(this, *this)});
}
