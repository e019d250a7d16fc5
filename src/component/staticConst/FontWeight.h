/*
 * Lets a font weight travel through JSON as a name, with null standing for no weight in the
 * optional C++ value.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "kit/text/TextStyle.h"

template <> struct EnumCodecOf<kit::FontWeight> {
    static const EnumCodec<kit::FontWeight>& codec();
};

inline std::optional<kit::FontWeight> fontWeightFromJson(const base::Value& name) {
    return enumFromJson<kit::FontWeight>(name);
}
inline base::Value fontWeightToJson(const std::optional<kit::FontWeight>& value) {
    return enumToJson<kit::FontWeight>(value);
}
