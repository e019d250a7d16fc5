/*
 * Maps the two kit::Axis values to their JSON names and back through one shared table.
 */
#include "component/enum/Axis.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<kit::Axis>& EnumCodecOf<kit::Axis>::codec() {
    static const EnumCodec<kit::Axis> codec(
        u"Axis"_s, {{u"horizontal"_s, kit::Axis::horizontal}, {u"vertical"_s, kit::Axis::vertical}});
    return codec;
}
