/*
 * Relates the names "qrCode" and "barCode" to CodeType values, case included, through one shared
 * codec.
 */
#include "component/enum/CodeType.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<CodeType>& EnumCodecOf<CodeType>::codec() {
    static const EnumCodec<CodeType> codec(u"CodeType"_s,
                                           {{u"qrCode"_s, CodeType::qrCode}, {u"barCode"_s, CodeType::barCode}});
    return codec;
}
