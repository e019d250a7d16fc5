/*
 * Exposes the DateTimeType codec with a JSON reader and writer; callers must check the returned
 * optional before using the value.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "engine/Enumerations.h"

template <> struct EnumCodecOf<DateTimeType> {
    static const EnumCodec<DateTimeType>& codec();
};

inline std::optional<DateTimeType> dateTimeTypeFromJson(const base::Value& name) {
    return enumFromJson<DateTimeType>(name);
}
inline base::Value dateTimeTypeToJson(const std::optional<DateTimeType>& value) {
    return enumToJson<DateTimeType>(value);
}
