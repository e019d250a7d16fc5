/*
 * Converts cross alignments of a wrap from and to JSON, using a specialisation separate from the
 * one for wrap alignment itself.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "kit/rendering/RenderWrap.h"

template <> struct EnumCodecOf<kit::WrapCrossAlignment> {
    static const EnumCodec<kit::WrapCrossAlignment>& codec();
};

inline std::optional<kit::WrapCrossAlignment> wrapCrossAlignmentFromJson(const base::Value& name) {
    return enumFromJson<kit::WrapCrossAlignment>(name);
}
inline base::Value wrapCrossAlignmentToJson(const std::optional<kit::WrapCrossAlignment>& value) {
    return enumToJson<kit::WrapCrossAlignment>(value);
}
