/*
 * Reads and writes goods storage types as JSON, leaving the choice of names to the codec that the
 * specialisation provides.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "engine/Enumerations.h"

template <> struct EnumCodecOf<TQGoodsStorageType> {
    static const EnumCodec<TQGoodsStorageType>& codec();
};

inline std::optional<TQGoodsStorageType> tQGoodsStorageTypeFromJson(const base::Value& name) {
    return enumFromJson<TQGoodsStorageType>(name);
}
inline base::Value tQGoodsStorageTypeToJson(const std::optional<TQGoodsStorageType>& value) {
    return enumToJson<TQGoodsStorageType>(value);
}
