/*
 * Converts text directions from and to JSON; the optional keeps "no direction given" apart from
 * both real directions.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "kit/painting/Geometry.h"

template <> struct EnumCodecOf<kit::TextDirection> {
    static const EnumCodec<kit::TextDirection>& codec();
};

inline std::optional<kit::TextDirection> textDirectionFromJson(const base::Value& name) {
    return enumFromJson<kit::TextDirection>(name);
}
inline base::Value textDirectionToJson(const std::optional<kit::TextDirection>& value) {
    return enumToJson<kit::TextDirection>(value);
}
