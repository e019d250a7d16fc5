/*
 * Lets an alignment travel through JSON as a name, by giving the generic enum helpers a codec for
 * the kit type.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "kit/painting/Geometry.h"

template <> struct EnumCodecOf<kit::Alignment> {
    static const EnumCodec<kit::Alignment>& codec();
};

inline std::optional<kit::Alignment> alignmentFromJson(const base::Value& name) {
    return enumFromJson<kit::Alignment>(name);
}
inline base::Value alignmentToJson(const std::optional<kit::Alignment>& value) {
    return enumToJson<kit::Alignment>(value);
}
