/*
 * Converts vertical directions from and to JSON; writing takes the optional by reference, so a
 * read result can be passed straight back.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "kit/painting/Geometry.h"

template <> struct EnumCodecOf<kit::VerticalDirection> {
    static const EnumCodec<kit::VerticalDirection>& codec();
};

inline std::optional<kit::VerticalDirection> verticalDirectionFromJson(const base::Value& name) {
    return enumFromJson<kit::VerticalDirection>(name);
}
inline base::Value verticalDirectionToJson(const std::optional<kit::VerticalDirection>& value) {
    return enumToJson<kit::VerticalDirection>(value);
}
