/*
 * Reads and writes text baselines as JSON; an optional result lets a caller tell a missing
 * baseline from a chosen one.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "kit/rendering/RenderObject.h"

template <> struct EnumCodecOf<kit::TextBaseline> {
    static const EnumCodec<kit::TextBaseline>& codec();
};

inline std::optional<kit::TextBaseline> textBaselineFromJson(const base::Value& name) {
    return enumFromJson<kit::TextBaseline>(name);
}
inline base::Value textBaselineToJson(const std::optional<kit::TextBaseline>& value) {
    return enumToJson<kit::TextBaseline>(value);
}
