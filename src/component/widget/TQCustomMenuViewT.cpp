#include "component/widget/TQCustomMenuViewT.h"

#include "component/middleWidget/TQCustomMenuView.h"

using namespace Qt::Literals::StringLiterals;

TQCustomMenuViewT::TQCustomMenuViewT()
    : Descriptor(u"商品菜单"_s, u"TQCustomMenuViewT"_s, QString()) {}

KeyTable<TQCustomMenuViewT> TQCustomMenuViewT::describe() {
    using S = TQCustomMenuViewT;
    return KeyTable<S>()
        .alias()
        .prop(u"vertical"_s, &S::vertical)
        .prop(u"keyMenuId"_s, &S::keyMenuId)
        .prop(u"keyMenuName"_s, &S::keyMenuName);
}

kit::WidgetRef TQCustomMenuViewT::build() {
    // A document without the key lays the list out as the palette's menu does.
    return kit::make<TQCustomMenuView>({.vertical = vertical.value_or(true), .keyMenuName = keyMenuName});
}
