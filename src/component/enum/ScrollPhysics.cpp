/*
 * Ties four Chinese labels to scroll physics objects, one for each listed kind.
 */
#include "component/enum/ScrollPhysics.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<kit::ScrollPhysicsRef>& EnumCodecOf<kit::ScrollPhysicsRef>::codec() {
    using kit::ScrollPhysics;
    using Kind = kit::ScrollPhysicsKind;
    // Rows hold references to objects, so equality compares kinds and a null on either side
    // matches nothing. A fresh object is made from the row's kind alone.
    static const EnumCodec<kit::ScrollPhysicsRef> codec(
        u"ScrollPhysics"_s,
        {{u"波纹特效"_s, ScrollPhysics::make(Kind::clamping)},
         {u"弹性特性"_s, ScrollPhysics::make(Kind::bouncing)},
         {u"始终响应"_s, ScrollPhysics::make(Kind::always)},
         {u"禁止滚动"_s, ScrollPhysics::make(Kind::never)}},
        {.equal = [](const kit::ScrollPhysicsRef& a,
                     const kit::ScrollPhysicsRef& b) { return a && b && a->kind() == b->kind(); },
         .fresh = [](const kit::ScrollPhysicsRef& row) { return ScrollPhysics::make(row->kind()); }});
    return codec;
}
