/*
 * Declares the codec of kit::Axis and wraps it in two typed helpers; an unknown name reads as an
 * empty optional, not as an error.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "kit/painting/Geometry.h"

template <> struct EnumCodecOf<kit::Axis> {
    static const EnumCodec<kit::Axis>& codec();
};

inline std::optional<kit::Axis> axisFromJson(const base::Value& name) {
    return enumFromJson<kit::Axis>(name);
}
inline base::Value axisToJson(const std::optional<kit::Axis>& value) {
    return enumToJson<kit::Axis>(value);
}
