/*
 * Connects kit::BlendMode to its codec and offers typed JSON helpers, in which an empty optional
 * and JSON null stand for each other.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "kit/painting/Canvas.h"

template <> struct EnumCodecOf<kit::BlendMode> {
    static const EnumCodec<kit::BlendMode>& codec();
};

inline std::optional<kit::BlendMode> blendModeFromJson(const base::Value& name) {
    return enumFromJson<kit::BlendMode>(name);
}
inline base::Value blendModeToJson(const std::optional<kit::BlendMode>& value) {
    return enumToJson<kit::BlendMode>(value);
}
