/*
 * Provides JSON reading and writing for kit::FilterQuality; an absent value stays an empty
 * optional and is not turned into kit::FilterQuality::none.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "kit/painting/Canvas.h"

template <> struct EnumCodecOf<kit::FilterQuality> {
    static const EnumCodec<kit::FilterQuality>& codec();
};

inline std::optional<kit::FilterQuality> filterQualityFromJson(const base::Value& name) {
    return enumFromJson<kit::FilterQuality>(name);
}
inline base::Value filterQualityToJson(const std::optional<kit::FilterQuality>& value) {
    return enumToJson<kit::FilterQuality>(value);
}
