/*
 * Gives charts::ChartDataLabelAlignment its codec and JSON helpers; a number or other non-text
 * value reads as empty here, whereas KeyCodec raises a type error for it.
 */
#pragma once
#include "charts/common/ChartEnums.h"
#include "component/enum/EnumCodec.h"

template <> struct EnumCodecOf<charts::ChartDataLabelAlignment> {
    static const EnumCodec<charts::ChartDataLabelAlignment>& codec();
};

inline std::optional<charts::ChartDataLabelAlignment> chartDataLabelAlignmentFromJson(const base::Value& name) {
    return enumFromJson<charts::ChartDataLabelAlignment>(name);
}
inline base::Value chartDataLabelAlignmentToJson(const std::optional<charts::ChartDataLabelAlignment>& value) {
    return enumToJson<charts::ChartDataLabelAlignment>(value);
}
