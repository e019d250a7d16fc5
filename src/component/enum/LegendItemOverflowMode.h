/*
 * Converts legend item overflow modes to and from JSON values: both inline functions forward to
 * the shared enum templates, and the specialisation names the codec for this type.
 */
#pragma once
#include "charts/common/ChartEnums.h"
#include "component/enum/EnumCodec.h"

template <> struct EnumCodecOf<charts::LegendItemOverflowMode> {
    static const EnumCodec<charts::LegendItemOverflowMode>& codec();
};

inline std::optional<charts::LegendItemOverflowMode> legendItemOverflowModeFromJson(const base::Value& name) {
    return enumFromJson<charts::LegendItemOverflowMode>(name);
}
inline base::Value legendItemOverflowModeToJson(const std::optional<charts::LegendItemOverflowMode>& value) {
    return enumToJson<charts::LegendItemOverflowMode>(value);
}
