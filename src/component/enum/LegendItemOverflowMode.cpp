/*
 * Holds the charts::LegendItemOverflowMode names in one codec made on first use; "wrap", "scroll"
 * and "none" each read as a value, and other text reads as an empty optional.
 */
#include "component/enum/LegendItemOverflowMode.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<charts::LegendItemOverflowMode>& EnumCodecOf<charts::LegendItemOverflowMode>::codec() {
    static const EnumCodec<charts::LegendItemOverflowMode> codec(u"LegendItemOverflowMode"_s,
                                                                 {{u"wrap"_s, charts::LegendItemOverflowMode::wrap},
                                                                  {u"scroll"_s, charts::LegendItemOverflowMode::scroll},
                                                                  {u"none"_s, charts::LegendItemOverflowMode::none}});
    return codec;
}
