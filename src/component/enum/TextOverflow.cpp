/*
 * Names four ways of handling text overflow in JSON.
 */
#include "component/enum/TextOverflow.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<kit::TextOverflow>& EnumCodecOf<kit::TextOverflow>::codec() {
    // Only the strings reach JSON, so reordering the enum's constants leaves stored names valid,
    // while renaming a string does not.
    static const EnumCodec<kit::TextOverflow> codec(u"TextOverflow"_s, {{u"clip"_s, kit::TextOverflow::clip},
                                                                        {u"fade"_s, kit::TextOverflow::fade},
                                                                        {u"ellipsis"_s, kit::TextOverflow::ellipsis},
                                                                        {u"visible"_s, kit::TextOverflow::visible}});
    return codec;
}
