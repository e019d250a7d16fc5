/*
 * Lets charts::AxisLabelIntersectAction pass through the generic enum helpers; the specialisation
 * must be visible where they are used, or the NamedEnumeration constraint rejects the type at
 * compile time.
 */
#pragma once
#include "charts/common/ChartEnums.h"
#include "component/enum/EnumCodec.h"

template <> struct EnumCodecOf<charts::AxisLabelIntersectAction> {
    static const EnumCodec<charts::AxisLabelIntersectAction>& codec();
};

inline std::optional<charts::AxisLabelIntersectAction> axisLabelIntersectActionFromJson(const base::Value& name) {
    return enumFromJson<charts::AxisLabelIntersectAction>(name);
}
inline base::Value axisLabelIntersectActionToJson(const std::optional<charts::AxisLabelIntersectAction>& value) {
    return enumToJson<charts::AxisLabelIntersectAction>(value);
}
