/*
 * Lets text decorations use the same JSON templates as the enums, although their values are
 * produced by functions.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "kit/text/TextStyle.h"

template <> struct EnumCodecOf<kit::TextDecoration> {
    static const EnumCodec<kit::TextDecoration>& codec();
};

inline std::optional<kit::TextDecoration> textDecorationFromJson(const base::Value& name) {
    return enumFromJson<kit::TextDecoration>(name);
}
inline base::Value textDecorationToJson(const std::optional<kit::TextDecoration>& value) {
    return enumToJson<kit::TextDecoration>(value);
}
