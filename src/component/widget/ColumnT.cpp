/*
 * Takes its keys and layout from FlexT, adding only the names and the vertical axis.
 */
#include "component/widget/ColumnT.h"

using namespace Qt::Literals::StringLiterals;

ColumnT::ColumnT()
    : FlexT(u"列布局"_s, u"ColumnT"_s, u"children"_s) {}

KeyTable<ColumnT> ColumnT::describe() {
    return flexKeys(KeyTable<ColumnT>().alias());
}

kit::WidgetRef ColumnT::build() {
    return buildFlex(kit::Axis::vertical);
}
