/*
 * Ties five JSON names to the legend position constants, so that a position can be read and
 * written by name.
 */
#include "component/enum/LegendPosition.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<charts::LegendPosition>& EnumCodecOf<charts::LegendPosition>::codec() {
    // The constant ends in an underscore because auto is a C++ keyword; the JSON name stays plain
    // "auto".
    static const EnumCodec<charts::LegendPosition> codec(u"LegendPosition"_s,
                                                         {{u"auto"_s, charts::LegendPosition::auto_},
                                                          {u"bottom"_s, charts::LegendPosition::bottom},
                                                          {u"left"_s, charts::LegendPosition::left},
                                                          {u"right"_s, charts::LegendPosition::right},
                                                          {u"top"_s, charts::LegendPosition::top}});
    return codec;
}
