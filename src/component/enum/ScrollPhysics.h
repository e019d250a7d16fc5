#pragma once
#include "component/enum/EnumCodec.h"
#include "kit/scroll/ScrollPhysics.h"

// Scroll behaviours go by their Chinese labels. Every read makes a new physics without a parent; a physics is
// written by its own kind, whatever its parent, and kinds without a label write null.
template <> struct EnumCodecOf<kit::ScrollPhysicsRef> {
    static const EnumCodec<kit::ScrollPhysicsRef>& codec();
};

inline std::optional<kit::ScrollPhysicsRef> scrollPhysicsFromJson(const base::Value& name) {
    return enumFromJson<kit::ScrollPhysicsRef>(name);
}
inline base::Value scrollPhysicsToJson(const std::optional<kit::ScrollPhysicsRef>& value) {
    return enumToJson<kit::ScrollPhysicsRef>(value);
}
