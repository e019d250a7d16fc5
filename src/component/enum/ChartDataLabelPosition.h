/*
 * Declares how charts::ChartDataLabelPosition finds its name table, and adds inline helpers so
 * callers convert to and from JSON without spelling out the template argument.
 */
#pragma once
#include "charts/common/ChartEnums.h"
#include "component/enum/EnumCodec.h"

template <> struct EnumCodecOf<charts::ChartDataLabelPosition> {
    static const EnumCodec<charts::ChartDataLabelPosition>& codec();
};

inline std::optional<charts::ChartDataLabelPosition> chartDataLabelPositionFromJson(const base::Value& name) {
    return enumFromJson<charts::ChartDataLabelPosition>(name);
}
inline base::Value chartDataLabelPositionToJson(const std::optional<charts::ChartDataLabelPosition>& value) {
    return enumToJson<charts::ChartDataLabelPosition>(value);
}
