/*
 * Holds the JSON names of kit::CrossAxisAlignment and the values they stand for.
 */
#include "component/enum/CrossAxisAlignment.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<kit::CrossAxisAlignment>& EnumCodecOf<kit::CrossAxisAlignment>::codec() {
    // Documents store these texts, so changing one makes existing documents that carry the old
    // text read as an empty optional, without an error being raised.
    static const EnumCodec<kit::CrossAxisAlignment> codec(u"CrossAxisAlignment"_s,
                                                          {{u"start"_s, kit::CrossAxisAlignment::start},
                                                           {u"end"_s, kit::CrossAxisAlignment::end},
                                                           {u"center"_s, kit::CrossAxisAlignment::center},
                                                           {u"stretch"_s, kit::CrossAxisAlignment::stretch},
                                                           {u"baseline"_s, kit::CrossAxisAlignment::baseline}});
    return codec;
}
