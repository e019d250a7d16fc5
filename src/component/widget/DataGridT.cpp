/*
 * Publishes `listData` as a document property and hands it as the record to a new DataGridM on
 * each build.
 */
#include "component/widget/DataGridT.h"

#include "component/middleWidget/DataGridM.h"

using namespace Qt::Literals::StringLiterals;

DataGridT::DataGridT()
    : Descriptor(u"简单表格"_s, u"DataGridT"_s, QString()) {}

KeyTable<DataGridT> DataGridT::describe() {
    return KeyTable<DataGridT>().alias().prop<SharedDataCodec>(u"listData"_s, &DataGridT::listData);
}

kit::WidgetRef DataGridT::build() {
    return kit::make<DataGridM>({.record = listData});
}
