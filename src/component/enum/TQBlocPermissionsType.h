/*
 * Converts permission types from and to JSON; a new constant also needs a row in codec() to have a
 * name there.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "engine/Enumerations.h"

template <> struct EnumCodecOf<TQBlocPermissionsType> {
    static const EnumCodec<TQBlocPermissionsType>& codec();
};

inline std::optional<TQBlocPermissionsType> tQBlocPermissionsTypeFromJson(const base::Value& name) {
    return enumFromJson<TQBlocPermissionsType>(name);
}
inline base::Value tQBlocPermissionsTypeToJson(const std::optional<TQBlocPermissionsType>& value) {
    return enumToJson<TQBlocPermissionsType>(value);
}
