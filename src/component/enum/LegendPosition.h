/*
 * Reads and writes legend positions as JSON; an empty optional on reading is distinct from the
 * position whose JSON name is "auto".
 */
#pragma once
#include "charts/common/ChartEnums.h"
#include "component/enum/EnumCodec.h"

template <> struct EnumCodecOf<charts::LegendPosition> {
    static const EnumCodec<charts::LegendPosition>& codec();
};

inline std::optional<charts::LegendPosition> legendPositionFromJson(const base::Value& name) {
    return enumFromJson<charts::LegendPosition>(name);
}
inline base::Value legendPositionToJson(const std::optional<charts::LegendPosition>& value) {
    return enumToJson<charts::LegendPosition>(value);
}
