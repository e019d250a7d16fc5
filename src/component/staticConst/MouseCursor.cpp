/*
 * Gives the two cursors defer and uncontrolled their document names, in a table built on first
 * use.
 */
#include "component/staticConst/MouseCursor.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<kit::MouseCursor>& EnumCodecOf<kit::MouseCursor>::codec() {
    static const EnumCodec<kit::MouseCursor> codec(
        u"MouseCursor"_s,
        {{u"defer"_s, kit::MouseCursor::defer()}, {u"uncontrolled"_s, kit::MouseCursor::uncontrolled()}});
    return codec;
}
