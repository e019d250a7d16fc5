/*
 * Reads and writes wrap alignments as JSON; the explicit type argument keeps them apart from other
 * alignments with equal names.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "kit/rendering/RenderWrap.h"

template <> struct EnumCodecOf<kit::WrapAlignment> {
    static const EnumCodec<kit::WrapAlignment>& codec();
};

inline std::optional<kit::WrapAlignment> wrapAlignmentFromJson(const base::Value& name) {
    return enumFromJson<kit::WrapAlignment>(name);
}
inline base::Value wrapAlignmentToJson(const std::optional<kit::WrapAlignment>& value) {
    return enumToJson<kit::WrapAlignment>(value);
}
