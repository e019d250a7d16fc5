/*
 * Ties the EItemTitleShowType values to their JSON names; the spelling "nomal" is what documents
 * must contain, since lookup compares names exactly.
 */
#include "component/enum/EItemTitleShowType.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<EItemTitleShowType>& EnumCodecOf<EItemTitleShowType>::codec() {
    static const EnumCodec<EItemTitleShowType> codec(u"EItemTitleShowType"_s,
                                                     {{u"nomal"_s, EItemTitleShowType::nomal},
                                                      {u"subtitle"_s, EItemTitleShowType::subtitle},
                                                      {u"head"_s, EItemTitleShowType::head}});
    return codec;
}
