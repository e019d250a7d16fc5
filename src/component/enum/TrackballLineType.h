/*
 * Carries trackball line types between JSON and the charts enum; both directions go through the
 * same codec, so they share one table.
 */
#pragma once
#include "charts/common/ChartEnums.h"
#include "component/enum/EnumCodec.h"

template <> struct EnumCodecOf<charts::TrackballLineType> {
    static const EnumCodec<charts::TrackballLineType>& codec();
};

inline std::optional<charts::TrackballLineType> trackballLineTypeFromJson(const base::Value& name) {
    return enumFromJson<charts::TrackballLineType>(name);
}
inline base::Value trackballLineTypeToJson(const std::optional<charts::TrackballLineType>& value) {
    return enumToJson<charts::TrackballLineType>(value);
}
