/*
 * Binds kit::Clip to its codec for JSON conversion; the table itself is defined in the source
 * file, so including this header does not duplicate it.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "kit/painting/Geometry.h"

template <> struct EnumCodecOf<kit::Clip> {
    static const EnumCodec<kit::Clip>& codec();
};

inline std::optional<kit::Clip> clipFromJson(const base::Value& name) {
    return enumFromJson<kit::Clip>(name);
}
inline base::Value clipToJson(const std::optional<kit::Clip>& value) {
    return enumToJson<kit::Clip>(value);
}
