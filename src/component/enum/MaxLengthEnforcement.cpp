/*
 * Names the three ways of enforcing a maximum text length in JSON; "none" is a constant of its
 * own, not an empty optional.
 */
#include "component/enum/MaxLengthEnforcement.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<kit::MaxLengthEnforcement>& EnumCodecOf<kit::MaxLengthEnforcement>::codec() {
    static const EnumCodec<kit::MaxLengthEnforcement> codec(
        u"MaxLengthEnforcement"_s,
        {{u"none"_s, kit::MaxLengthEnforcement::none},
         {u"enforced"_s, kit::MaxLengthEnforcement::enforced},
         {u"truncateAfterCompositionEnds"_s, kit::MaxLengthEnforcement::truncateAfterCompositionEnds}});
    return codec;
}
