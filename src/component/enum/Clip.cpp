/*
 * Defines the JSON names of kit::Clip; "none" is a value with its own row, distinct from JSON
 * null, which reads as an empty optional.
 */
#include "component/enum/Clip.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<kit::Clip>& EnumCodecOf<kit::Clip>::codec() {
    static const EnumCodec<kit::Clip> codec(u"Clip"_s,
                                            {{u"none"_s, kit::Clip::none},
                                             {u"hardEdge"_s, kit::Clip::hardEdge},
                                             {u"antiAlias"_s, kit::Clip::antiAlias},
                                             {u"antiAliasWithSaveLayer"_s, kit::Clip::antiAliasWithSaveLayer}});
    return codec;
}
