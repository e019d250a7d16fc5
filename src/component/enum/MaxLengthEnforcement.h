/*
 * Converts length enforcement modes from and to JSON; the specialisation stands before the
 * functions so that it is declared before they can use it.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "kit/text/MaxLengthEnforcement.h"

template <> struct EnumCodecOf<kit::MaxLengthEnforcement> {
    static const EnumCodec<kit::MaxLengthEnforcement>& codec();
};

inline std::optional<kit::MaxLengthEnforcement> maxLengthEnforcementFromJson(const base::Value& name) {
    return enumFromJson<kit::MaxLengthEnforcement>(name);
}
inline base::Value maxLengthEnforcementToJson(const std::optional<kit::MaxLengthEnforcement>& value) {
    return enumToJson<kit::MaxLengthEnforcement>(value);
}
