/*
 * Defines the two-way table between charts::ChartDataLabelAlignment values and their JSON names.
 */
#include "component/enum/ChartDataLabelAlignment.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<charts::ChartDataLabelAlignment>& EnumCodecOf<charts::ChartDataLabelAlignment>::codec() {
    // The enumerator is auto_ because auto is a C++ keyword; the JSON text stays "auto", and
    // "auto_" would read as an empty optional.
    static const EnumCodec<charts::ChartDataLabelAlignment> codec(
        u"ChartDataLabelAlignment"_s, {{u"auto"_s, charts::ChartDataLabelAlignment::auto_},
                                       {u"outer"_s, charts::ChartDataLabelAlignment::outer},
                                       {u"top"_s, charts::ChartDataLabelAlignment::top},
                                       {u"bottom"_s, charts::ChartDataLabelAlignment::bottom},
                                       {u"middle"_s, charts::ChartDataLabelAlignment::middle}});
    return codec;
}
