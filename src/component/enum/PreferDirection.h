/*
 * Lets preferred directions travel as JSON values; the functions are inline so that several source
 * files can include this header.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "kit/popup/AttachedLayout.h"

template <> struct EnumCodecOf<kit::PreferDirection> {
    static const EnumCodec<kit::PreferDirection>& codec();
};

inline std::optional<kit::PreferDirection> preferDirectionFromJson(const base::Value& name) {
    return enumFromJson<kit::PreferDirection>(name);
}
inline base::Value preferDirectionToJson(const std::optional<kit::PreferDirection>& value) {
    return enumToJson<kit::PreferDirection>(value);
}
