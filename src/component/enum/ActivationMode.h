/*
 * Ties charts::ActivationMode to its codec and gives it typed JSON conversions.
 */
#pragma once
#include "charts/common/ChartEnums.h"
#include "component/enum/EnumCodec.h"

/* A specialisation must be declared before any use that would instantiate the general template. */
template <> struct EnumCodecOf<charts::ActivationMode> {
    static const EnumCodec<charts::ActivationMode>& codec();
};

inline std::optional<charts::ActivationMode> activationModeFromJson(const base::Value& name) {
    return enumFromJson<charts::ActivationMode>(name);
}
inline base::Value activationModeToJson(const std::optional<charts::ActivationMode>& value) {
    return enumToJson<charts::ActivationMode>(value);
}
