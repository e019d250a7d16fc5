/*
 * Pairs four JSON names with text decorations.
 */
#include "component/enum/TextDecoration.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<kit::TextDecoration>& EnumCodecOf<kit::TextDecoration>::codec() {
    // The decorations come from function calls, not from enum constants; the calls run once, when
    // the table is built, and the rows keep their results.
    static const EnumCodec<kit::TextDecoration> codec(u"TextDecoration"_s,
                                                      {{u"none"_s, kit::TextDecoration::none()},
                                                       {u"underline"_s, kit::TextDecoration::underline()},
                                                       {u"overline"_s, kit::TextDecoration::overline()},
                                                       {u"lineThrough"_s, kit::TextDecoration::lineThrough()}});
    return codec;
}
