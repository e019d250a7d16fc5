#pragma once
#include "component/enum/EnumCodec.h"
#include "kit/animation/Curves.h"

// Curves compare by identity: only the shared named curves have names, whatever the shape of another curve.
template <> struct EnumCodecOf<kit::CurveRef> {
    static const EnumCodec<kit::CurveRef>& codec();
};

inline std::optional<kit::CurveRef> curveFromJson(const base::Value& name) {
    return enumFromJson<kit::CurveRef>(name);
}
inline base::Value curveToJson(const std::optional<kit::CurveRef>& value) {
    return enumToJson<kit::CurveRef>(value);
}
