/*
 * Pairs the JSON names start, center and end with the alignment constants.
 */
#include "component/enum/SingleDirectionAlign.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<SingleDirectionAlign>& EnumCodecOf<SingleDirectionAlign>::codec() {
    // Initialised once, even if several threads make the first call together.
    static const EnumCodec<SingleDirectionAlign> codec(u"SingleDirectionAlign"_s,
                                                       {{u"start"_s, SingleDirectionAlign::start},
                                                        {u"center"_s, SingleDirectionAlign::center},
                                                        {u"end"_s, SingleDirectionAlign::end}});
    return codec;
}
