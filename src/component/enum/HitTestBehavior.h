/*
 * Associates kit::HitTestBehavior with its codec, letting JSON names become typed optionals and
 * typed optionals become names, or null when there is no value.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "kit/rendering/RenderProxyBox.h"

template <> struct EnumCodecOf<kit::HitTestBehavior> {
    static const EnumCodec<kit::HitTestBehavior>& codec();
};

inline std::optional<kit::HitTestBehavior> hitTestBehaviorFromJson(const base::Value& name) {
    return enumFromJson<kit::HitTestBehavior>(name);
}
inline base::Value hitTestBehaviorToJson(const std::optional<kit::HitTestBehavior>& value) {
    return enumToJson<kit::HitTestBehavior>(value);
}
