/*
 * Reads and writes chart zoom modes as JSON; a single value covers both axes, so no list of axes
 * is needed.
 */
#pragma once
#include "charts/common/ChartEnums.h"
#include "component/enum/EnumCodec.h"

template <> struct EnumCodecOf<charts::ZoomMode> {
    static const EnumCodec<charts::ZoomMode>& codec();
};

inline std::optional<charts::ZoomMode> zoomModeFromJson(const base::Value& name) {
    return enumFromJson<charts::ZoomMode>(name);
}
inline base::Value zoomModeToJson(const std::optional<charts::ZoomMode>& value) {
    return enumToJson<charts::ZoomMode>(value);
}
