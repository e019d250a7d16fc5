/*
 * Supplies the single table through which charts::AxisLabelIntersectAction values are read from
 * and written to JSON names.
 */
#include "component/enum/AxisLabelIntersectAction.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<charts::AxisLabelIntersectAction>& EnumCodecOf<charts::AxisLabelIntersectAction>::codec() {
    // The table is built on the first call and shared by later ones, so callers may keep the
    // returned reference while the program runs.
    static const EnumCodec<charts::AxisLabelIntersectAction> codec(
        u"AxisLabelIntersectAction"_s, {{u"none"_s, charts::AxisLabelIntersectAction::none},
                                        {u"hide"_s, charts::AxisLabelIntersectAction::hide},
                                        {u"wrap"_s, charts::AxisLabelIntersectAction::wrap},
                                        {u"multipleRows"_s, charts::AxisLabelIntersectAction::multipleRows},
                                        {u"rotate45"_s, charts::AxisLabelIntersectAction::rotate45},
                                        {u"rotate90"_s, charts::AxisLabelIntersectAction::rotate90}});
    return codec;
}
