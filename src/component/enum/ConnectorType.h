/*
 * Specialises EnumCodecOf for charts::ConnectorType, which is what admits the type to enumFromJson
 * and enumToJson, and wraps both calls under plain names.
 */
#pragma once
#include "charts/common/ChartEnums.h"
#include "component/enum/EnumCodec.h"

template <> struct EnumCodecOf<charts::ConnectorType> {
    static const EnumCodec<charts::ConnectorType>& codec();
};

inline std::optional<charts::ConnectorType> connectorTypeFromJson(const base::Value& name) {
    return enumFromJson<charts::ConnectorType>(name);
}
inline base::Value connectorTypeToJson(const std::optional<charts::ConnectorType>& value) {
    return enumToJson<charts::ConnectorType>(value);
}
