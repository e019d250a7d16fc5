/*
 * Declares the EItemValuesShowType codec and its JSON helpers; a reader result passed straight to
 * the writer restores a listed name and turns others into null.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "engine/Enumerations.h"

template <> struct EnumCodecOf<EItemValuesShowType> {
    static const EnumCodec<EItemValuesShowType>& codec();
};

inline std::optional<EItemValuesShowType> eItemValuesShowTypeFromJson(const base::Value& name) {
    return enumFromJson<EItemValuesShowType>(name);
}
inline base::Value eItemValuesShowTypeToJson(const std::optional<EItemValuesShowType>& value) {
    return enumToJson<EItemValuesShowType>(value);
}
