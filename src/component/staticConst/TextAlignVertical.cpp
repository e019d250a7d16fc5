/*
 * Pairs the names top, center and bottom with the kit's vertical text alignments. The table is
 * built on first use, and later calls share it.
 */
#include "component/staticConst/TextAlignVertical.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<kit::TextAlignVertical>& EnumCodecOf<kit::TextAlignVertical>::codec() {
    static const EnumCodec<kit::TextAlignVertical> codec(u"TextAlignVertical"_s,
                                                         {{u"top"_s, kit::TextAlignVertical::top()},
                                                          {u"center"_s, kit::TextAlignVertical::center()},
                                                          {u"bottom"_s, kit::TextAlignVertical::bottom()}});
    return codec;
}
