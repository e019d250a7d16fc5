/*
 * Converts trackball display modes from and to JSON; the specialisation links the charts enum to
 * the component codec without changes to the enum itself.
 */
#pragma once
#include "charts/common/ChartEnums.h"
#include "component/enum/EnumCodec.h"

template <> struct EnumCodecOf<charts::TrackballDisplayMode> {
    static const EnumCodec<charts::TrackballDisplayMode>& codec();
};

inline std::optional<charts::TrackballDisplayMode> trackballDisplayModeFromJson(const base::Value& name) {
    return enumFromJson<charts::TrackballDisplayMode>(name);
}
inline base::Value trackballDisplayModeToJson(const std::optional<charts::TrackballDisplayMode>& value) {
    return enumToJson<charts::TrackballDisplayMode>(value);
}
