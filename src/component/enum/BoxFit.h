/*
 * Reads and writes kit::BoxFit as JSON text by forwarding to the generic helpers, which find the
 * table through the EnumCodecOf specialisation.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "kit/painting/Decoration.h"

template <> struct EnumCodecOf<kit::BoxFit> {
    static const EnumCodec<kit::BoxFit>& codec();
};

inline std::optional<kit::BoxFit> boxFitFromJson(const base::Value& name) {
    return enumFromJson<kit::BoxFit>(name);
}
inline base::Value boxFitToJson(const std::optional<kit::BoxFit>& value) {
    return enumToJson<kit::BoxFit>(value);
}
