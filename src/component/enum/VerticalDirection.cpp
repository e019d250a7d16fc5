/*
 * Pairs the JSON names up and down with the two vertical direction constants, for both directions
 * of conversion.
 */
#include "component/enum/VerticalDirection.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<kit::VerticalDirection>& EnumCodecOf<kit::VerticalDirection>::codec() {
    static const EnumCodec<kit::VerticalDirection> codec(
        u"VerticalDirection"_s, {{u"up"_s, kit::VerticalDirection::up}, {u"down"_s, kit::VerticalDirection::down}});
    return codec;
}
