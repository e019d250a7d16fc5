/*
 * Pairs three JSON names with the goods storage type constants.
 */
#include "component/enum/TQGoodsStorageType.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<TQGoodsStorageType>& EnumCodecOf<TQGoodsStorageType>::codec() {
    // The strings repeat the constants letter for letter, "retailSeletor" included; JSON holding
    // that name relies on this spelling.
    static const EnumCodec<TQGoodsStorageType> codec(u"TQGoodsStorageType"_s,
                                                     {{u"goodsSelector"_s, TQGoodsStorageType::goodsSelector},
                                                      {u"skuSelector"_s, TQGoodsStorageType::skuSelector},
                                                      {u"retailSeletor"_s, TQGoodsStorageType::retailSeletor}});
    return codec;
}
