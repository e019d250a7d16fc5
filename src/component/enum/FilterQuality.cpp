/*
 * Translates the four kit::FilterQuality names to values and back; the codec compares values with
 * == because no options are passed, and nothing orders the levels by quality.
 */
#include "component/enum/FilterQuality.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<kit::FilterQuality>& EnumCodecOf<kit::FilterQuality>::codec() {
    static const EnumCodec<kit::FilterQuality> codec(u"FilterQuality"_s, {{u"none"_s, kit::FilterQuality::none},
                                                                          {u"low"_s, kit::FilterQuality::low},
                                                                          {u"medium"_s, kit::FilterQuality::medium},
                                                                          {u"high"_s, kit::FilterQuality::high}});
    return codec;
}
