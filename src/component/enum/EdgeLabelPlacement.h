/*
 * Supplies charts::EdgeLabelPlacement with JSON conversion through its codec; the writer takes an
 * optional, so a property that is not set can be passed unchecked and becomes null.
 */
#pragma once
#include "charts/common/ChartEnums.h"
#include "component/enum/EnumCodec.h"

template <> struct EnumCodecOf<charts::EdgeLabelPlacement> {
    static const EnumCodec<charts::EdgeLabelPlacement>& codec();
};

inline std::optional<charts::EdgeLabelPlacement> edgeLabelPlacementFromJson(const base::Value& name) {
    return enumFromJson<charts::EdgeLabelPlacement>(name);
}
inline base::Value edgeLabelPlacementToJson(const std::optional<charts::EdgeLabelPlacement>& value) {
    return enumToJson<charts::EdgeLabelPlacement>(value);
}
