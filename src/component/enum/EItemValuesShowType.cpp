/*
 * Connects "text" and "label" with their EItemValuesShowType values, for reading and writing
 * through the same rows.
 */
#include "component/enum/EItemValuesShowType.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<EItemValuesShowType>& EnumCodecOf<EItemValuesShowType>::codec() {
    static const EnumCodec<EItemValuesShowType> codec(
        u"EItemValuesShowType"_s, {{u"text"_s, EItemValuesShowType::text}, {u"label"_s, EItemValuesShowType::label}});
    return codec;
}
