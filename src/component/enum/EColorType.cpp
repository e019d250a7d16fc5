/*
 * Defines which JSON names select which EColorType value, and the name each value is written back
 * as.
 */
#include "component/enum/EColorType.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<EColorType>& EnumCodecOf<EColorType>::codec() {
    // The rows carry only the selector, not a colour. Their order is also the order in which
    // names() lists them, so moving a row changes lists built from that call.
    static const EnumCodec<EColorType> codec(u"EColorType"_s,
                                             {{u"customColor"_s, EColorType::customColor},
                                              {u"primaryColor"_s, EColorType::primaryColor},
                                              {u"backgroundColor"_s, EColorType::backgroundColor},
                                              {u"cardColor"_s, EColorType::cardColor},
                                              {u"errorColor"_s, EColorType::errorColor},
                                              {u"dividerColor"_s, EColorType::dividerColor},
                                              {u"disabledColor"_s, EColorType::disabledColor},
                                              {u"bottomAppBarColor"_s, EColorType::bottomAppBarColor}});
    return codec;
}
