/*
 * Pairs "inside" and "outside" with their charts::ChartDataLabelPosition values; other texts,
 * including differently cased ones like "Inside", have no match.
 */
#include "component/enum/ChartDataLabelPosition.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<charts::ChartDataLabelPosition>& EnumCodecOf<charts::ChartDataLabelPosition>::codec() {
    static const EnumCodec<charts::ChartDataLabelPosition> codec(
        u"ChartDataLabelPosition"_s, {{u"inside"_s, charts::ChartDataLabelPosition::inside},
                                      {u"outside"_s, charts::ChartDataLabelPosition::outside}});
    return codec;
}
