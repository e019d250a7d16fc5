/*
 * Reads and writes alignments in a single direction as JSON; the enum itself comes from the
 * engine's enumerations, not from kit.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "engine/Enumerations.h"

template <> struct EnumCodecOf<SingleDirectionAlign> {
    static const EnumCodec<SingleDirectionAlign>& codec();
};

inline std::optional<SingleDirectionAlign> singleDirectionAlignFromJson(const base::Value& name) {
    return enumFromJson<SingleDirectionAlign>(name);
}
inline base::Value singleDirectionAlignToJson(const std::optional<SingleDirectionAlign>& value) {
    return enumToJson<SingleDirectionAlign>(value);
}
