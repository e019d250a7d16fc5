/*
 * Gives the two text baselines, alphabetic and ideographic, their names in JSON for reading and
 * writing.
 */
#include "component/enum/TextBaseline.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<kit::TextBaseline>& EnumCodecOf<kit::TextBaseline>::codec() {
    static const EnumCodec<kit::TextBaseline> codec(
        u"TextBaseline"_s,
        {{u"alphabetic"_s, kit::TextBaseline::alphabetic}, {u"ideographic"_s, kit::TextBaseline::ideographic}});
    return codec;
}
