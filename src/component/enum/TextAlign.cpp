/*
 * Names the six text alignments in JSON.
 */
#include "component/enum/TextAlign.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<kit::TextAlign>& EnumCodecOf<kit::TextAlign>::codec() {
    // "left" and "right" are separate rows from "start" and "end", so a value read as "start"
    // stays start instead of being settled here to a fixed side.
    static const EnumCodec<kit::TextAlign> codec(u"TextAlign"_s, {{u"left"_s, kit::TextAlign::left},
                                                                  {u"right"_s, kit::TextAlign::right},
                                                                  {u"center"_s, kit::TextAlign::center},
                                                                  {u"justify"_s, kit::TextAlign::justify},
                                                                  {u"start"_s, kit::TextAlign::start},
                                                                  {u"end"_s, kit::TextAlign::end}});
    return codec;
}
