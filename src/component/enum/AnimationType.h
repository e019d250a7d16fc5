/*
 * Ties AnimationType to its name table, so JSON text reads as an optional value and a value writes
 * back as its name.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "engine/Enumerations.h"

template <> struct EnumCodecOf<AnimationType> {
    static const EnumCodec<AnimationType>& codec();
};

inline std::optional<AnimationType> animationTypeFromJson(const base::Value& name) {
    return enumFromJson<AnimationType>(name);
}
inline base::Value animationTypeToJson(const std::optional<AnimationType>& value) {
    return enumToJson<AnimationType>(value);
}
