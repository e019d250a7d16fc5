/*
 * Converts CodeType to and from its JSON name; the optional carries the no-value case, which is
 * null on the JSON side.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "engine/Enumerations.h"

template <> struct EnumCodecOf<CodeType> {
    static const EnumCodec<CodeType>& codec();
};

inline std::optional<CodeType> codeTypeFromJson(const base::Value& name) {
    return enumFromJson<CodeType>(name);
}
inline base::Value codeTypeToJson(const std::optional<CodeType>& value) {
    return enumToJson<CodeType>(value);
}
