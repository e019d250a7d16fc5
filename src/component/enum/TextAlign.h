/*
 * Converts text alignments between JSON and the kit enum by forwarding to the shared templates
 * with this type.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "kit/text/TextStyle.h"

template <> struct EnumCodecOf<kit::TextAlign> {
    static const EnumCodec<kit::TextAlign>& codec();
};

inline std::optional<kit::TextAlign> textAlignFromJson(const base::Value& name) {
    return enumFromJson<kit::TextAlign>(name);
}
inline base::Value textAlignToJson(const std::optional<kit::TextAlign>& value) {
    return enumToJson<kit::TextAlign>(value);
}
