/*
 * Reads and writes main axis sizes as JSON through one codec, which codec() hands out by reference
 * rather than by value.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "kit/rendering/RenderFlex.h"

template <> struct EnumCodecOf<kit::MainAxisSize> {
    static const EnumCodec<kit::MainAxisSize>& codec();
};

inline std::optional<kit::MainAxisSize> mainAxisSizeFromJson(const base::Value& name) {
    return enumFromJson<kit::MainAxisSize>(name);
}
inline base::Value mainAxisSizeToJson(const std::optional<kit::MainAxisSize>& value) {
    return enumToJson<kit::MainAxisSize>(value);
}
