/*
 * Reads and writes text overflow modes as JSON, with the codec found at compile time from the enum
 * type.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "kit/text/TextStyle.h"

template <> struct EnumCodecOf<kit::TextOverflow> {
    static const EnumCodec<kit::TextOverflow>& codec();
};

inline std::optional<kit::TextOverflow> textOverflowFromJson(const base::Value& name) {
    return enumFromJson<kit::TextOverflow>(name);
}
inline base::Value textOverflowToJson(const std::optional<kit::TextOverflow>& value) {
    return enumToJson<kit::TextOverflow>(value);
}
