/*
 * Declares the document keys of the goods frame and hands its category source, type and three
 * slots to the view. The menu goes over as a child view, while the search box and goods list go
 * over as builders.
 */
#include "component/widget/TQGoodsStorageT.h"

#include "component/middleWidget/TQGoodsStorage.h"

using namespace Qt::Literals::StringLiterals;

TQGoodsStorageT::TQGoodsStorageT()
    : Descriptor(u"商品外层容器"_s, u"TQGoodsStorageT"_s, u"menuChild"_s) {}

KeyTable<TQGoodsStorageT> TQGoodsStorageT::describe() {
    using S = TQGoodsStorageT;
    return KeyTable<S>()
        .alias()
        .prop<CastInt>(u"storeId"_s, &S::storeId)
        .prop(u"type"_s, &S::type)
        .prop<SharedDataCodec>(u"mapListSource"_s, &S::mapListSource)
        .slot(u"menuChild"_s, &S::menuChild)
        .slot(u"searchChild"_s, &S::searchChild)
        .slot(u"goodListChild"_s, &S::goodListChild);
}

kit::WidgetRef TQGoodsStorageT::build() {
    // searchChild and goodListChild are tested before builder() is called through them; an empty
    // slot reaches the view as null.
    return kit::make<TQGoodsStorage>({.mapListSource = mapListSource,
                                      .type = type,
                                      .searchChild = searchChild ? searchChild->builder() : nullptr,
                                      .menuChild = layout_family::childView(menuChild, this),
                                      .goodListChild = goodListChild ? goodListChild->builder() : nullptr});
}
