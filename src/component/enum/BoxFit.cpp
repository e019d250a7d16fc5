/*
 * Keeps the JSON names of kit::BoxFit beside their values, for lookup in both directions.
 */
#include "component/enum/BoxFit.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<kit::BoxFit>& EnumCodecOf<kit::BoxFit>::codec() {
    // The first argument is the type name, which also prefixes the printed form:
    // kit::BoxFit::cover prints as "BoxFit.cover" but is written to JSON as plain "cover".
    static const EnumCodec<kit::BoxFit> codec(u"BoxFit"_s, {{u"fill"_s, kit::BoxFit::fill},
                                                            {u"contain"_s, kit::BoxFit::contain},
                                                            {u"cover"_s, kit::BoxFit::cover},
                                                            {u"fitWidth"_s, kit::BoxFit::fitWidth},
                                                            {u"fitHeight"_s, kit::BoxFit::fitHeight},
                                                            {u"none"_s, kit::BoxFit::none},
                                                            {u"scaleDown"_s, kit::BoxFit::scaleDown}});
    return codec;
}
