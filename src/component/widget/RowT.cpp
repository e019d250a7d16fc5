/*
 * Specialises the shared flex component for the horizontal axis; FlexT supplies the common keys
 * and the building.
 */
#include "component/widget/RowT.h"

using namespace Qt::Literals::StringLiterals;

RowT::RowT()
    : FlexT(u"行布局"_s, u"RowT"_s, u"children"_s) {
    textBaseline = kit::TextBaseline::alphabetic;
}

KeyTable<RowT> RowT::describe() {
    return flexKeys(KeyTable<RowT>()).alias();
}

kit::WidgetRef RowT::build() {
    return buildFlex(kit::Axis::horizontal);
}
