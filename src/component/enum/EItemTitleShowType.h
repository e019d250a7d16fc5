/*
 * Reads EItemTitleShowType from a JSON name and writes it back, with both directions sharing the
 * table behind codec() so they cannot drift apart.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "engine/Enumerations.h"

template <> struct EnumCodecOf<EItemTitleShowType> {
    static const EnumCodec<EItemTitleShowType>& codec();
};

inline std::optional<EItemTitleShowType> eItemTitleShowTypeFromJson(const base::Value& name) {
    return enumFromJson<EItemTitleShowType>(name);
}
inline base::Value eItemTitleShowTypeToJson(const std::optional<EItemTitleShowType>& value) {
    return enumToJson<EItemTitleShowType>(value);
}
