/*
 * Gives EColorType its codec and JSON helpers; text outside the table, an actual colour string
 * included, reads as an empty optional.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "engine/Enumerations.h"

template <> struct EnumCodecOf<EColorType> {
    static const EnumCodec<EColorType>& codec();
};

inline std::optional<EColorType> eColorTypeFromJson(const base::Value& name) {
    return enumFromJson<EColorType>(name);
}
inline base::Value eColorTypeToJson(const std::optional<EColorType>& value) {
    return enumToJson<EColorType>(value);
}
