/*
 * Pairs "prefixAction" and "suffixAction" with their EItemActionButtonType values, and sets the
 * type name that the codec reports for properties of this kind.
 */
#include "component/enum/EItemActionButtonType.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<EItemActionButtonType>& EnumCodecOf<EItemActionButtonType>::codec() {
    static const EnumCodec<EItemActionButtonType> codec(u"EItemActionButtonType"_s,
                                                        {{u"prefixAction"_s, EItemActionButtonType::prefixAction},
                                                         {u"suffixAction"_s, EItemActionButtonType::suffixAction}});
    return codec;
}
