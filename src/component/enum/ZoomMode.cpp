/*
 * Pairs the JSON names x, y and xy with the zoom modes, both axes having one combined name.
 */
#include "component/enum/ZoomMode.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<charts::ZoomMode>& EnumCodecOf<charts::ZoomMode>::codec() {
    static const EnumCodec<charts::ZoomMode> codec(
        u"ZoomMode"_s, {{u"x"_s, charts::ZoomMode::x}, {u"y"_s, charts::ZoomMode::y}, {u"xy"_s, charts::ZoomMode::xy}});
    return codec;
}
