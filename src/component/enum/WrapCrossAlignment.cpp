/*
 * Pairs the JSON names start, end and center with the cross alignments of a wrap.
 */
#include "component/enum/WrapCrossAlignment.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<kit::WrapCrossAlignment>& EnumCodecOf<kit::WrapCrossAlignment>::codec() {
    // The spacing names that wrap alignment has, such as "spaceBetween", have no row here.
    static const EnumCodec<kit::WrapCrossAlignment> codec(u"WrapCrossAlignment"_s,
                                                          {{u"start"_s, kit::WrapCrossAlignment::start},
                                                           {u"end"_s, kit::WrapCrossAlignment::end},
                                                           {u"center"_s, kit::WrapCrossAlignment::center}});
    return codec;
}
