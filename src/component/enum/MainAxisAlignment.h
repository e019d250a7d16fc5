/*
 * Turns main axis alignments into JSON and back; the type argument alone picks the codec, so both
 * functions are plain forwards.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "kit/rendering/RenderFlex.h"

template <> struct EnumCodecOf<kit::MainAxisAlignment> {
    static const EnumCodec<kit::MainAxisAlignment>& codec();
};

inline std::optional<kit::MainAxisAlignment> mainAxisAlignmentFromJson(const base::Value& name) {
    return enumFromJson<kit::MainAxisAlignment>(name);
}
inline base::Value mainAxisAlignmentToJson(const std::optional<kit::MainAxisAlignment>& value) {
    return enumToJson<kit::MainAxisAlignment>(value);
}
