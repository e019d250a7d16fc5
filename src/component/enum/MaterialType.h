/*
 * Carries material types between JSON and the kit enum; reading yields an optional, so a result
 * can hold no type at all.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "kit/material/Material.h"

template <> struct EnumCodecOf<kit::MaterialType> {
    static const EnumCodec<kit::MaterialType>& codec();
};

inline std::optional<kit::MaterialType> materialTypeFromJson(const base::Value& name) {
    return enumFromJson<kit::MaterialType>(name);
}
inline base::Value materialTypeToJson(const std::optional<kit::MaterialType>& value) {
    return enumToJson<kit::MaterialType>(value);
}
