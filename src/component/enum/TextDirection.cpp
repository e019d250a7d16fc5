/*
 * Pairs the JSON names rtl and ltr with the two text direction constants.
 */
#include "component/enum/TextDirection.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<kit::TextDirection>& EnumCodecOf<kit::TextDirection>::codec() {
    static const EnumCodec<kit::TextDirection> codec(
        u"TextDirection"_s, {{u"rtl"_s, kit::TextDirection::rtl}, {u"ltr"_s, kit::TextDirection::ltr}});
    return codec;
}
