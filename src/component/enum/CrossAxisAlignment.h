/*
 * Gives kit::CrossAxisAlignment a name table and JSON helpers; reading "stretch" and writing the
 * result yields "stretch" again, while an unlisted text comes back as null.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "kit/rendering/RenderFlex.h"

template <> struct EnumCodecOf<kit::CrossAxisAlignment> {
    static const EnumCodec<kit::CrossAxisAlignment>& codec();
};

inline std::optional<kit::CrossAxisAlignment> crossAxisAlignmentFromJson(const base::Value& name) {
    return enumFromJson<kit::CrossAxisAlignment>(name);
}
inline base::Value crossAxisAlignmentToJson(const std::optional<kit::CrossAxisAlignment>& value) {
    return enumToJson<kit::CrossAxisAlignment>(value);
}
