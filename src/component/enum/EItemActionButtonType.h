/*
 * Routes EItemActionButtonType through the shared enum helpers, so a missing or unknown name gives
 * an empty optional and the caller chooses any default.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "engine/Enumerations.h"

template <> struct EnumCodecOf<EItemActionButtonType> {
    static const EnumCodec<EItemActionButtonType>& codec();
};

inline std::optional<EItemActionButtonType> eItemActionButtonTypeFromJson(const base::Value& name) {
    return enumFromJson<EItemActionButtonType>(name);
}
inline base::Value eItemActionButtonTypeToJson(const std::optional<EItemActionButtonType>& value) {
    return enumToJson<EItemActionButtonType>(value);
}
