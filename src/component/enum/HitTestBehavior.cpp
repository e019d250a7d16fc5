/*
 * Defines the name table of kit::HitTestBehavior; surrounding spaces are not trimmed, so "opaque"
 * is found while the same word with a trailing space is not.
 */
#include "component/enum/HitTestBehavior.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<kit::HitTestBehavior>& EnumCodecOf<kit::HitTestBehavior>::codec() {
    static const EnumCodec<kit::HitTestBehavior> codec(u"HitTestBehavior"_s,
                                                       {{u"deferToChild"_s, kit::HitTestBehavior::deferToChild},
                                                        {u"opaque"_s, kit::HitTestBehavior::opaque},
                                                        {u"translucent"_s, kit::HitTestBehavior::translucent}});
    return codec;
}
