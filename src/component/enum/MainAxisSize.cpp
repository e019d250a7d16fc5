/*
 * Gives the two main axis sizes, min and max, their names in JSON.
 */
#include "component/enum/MainAxisSize.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<kit::MainAxisSize>& EnumCodecOf<kit::MainAxisSize>::codec() {
    static const EnumCodec<kit::MainAxisSize> codec(
        u"MainAxisSize"_s, {{u"min"_s, kit::MainAxisSize::min}, {u"max"_s, kit::MainAxisSize::max}});
    return codec;
}
