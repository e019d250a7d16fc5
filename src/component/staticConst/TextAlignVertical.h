/*
 * Lets a vertical text alignment travel through JSON as a name, by giving the generic enum helpers
 * a codec for the kit type.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "kit/text/TextAlignVertical.h"

template <> struct EnumCodecOf<kit::TextAlignVertical> {
    static const EnumCodec<kit::TextAlignVertical>& codec();
};

inline std::optional<kit::TextAlignVertical> textAlignVerticalFromJson(const base::Value& name) {
    return enumFromJson<kit::TextAlignVertical>(name);
}
inline base::Value textAlignVerticalToJson(const std::optional<kit::TextAlignVertical>& value) {
    return enumToJson<kit::TextAlignVertical>(value);
}
