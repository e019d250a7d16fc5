/*
 * Makes kit::DragStartBehavior convertible to and from JSON names; the helpers are inline because
 * the header may be included in several translation units.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "kit/gestures/Recognizers.h"

template <> struct EnumCodecOf<kit::DragStartBehavior> {
    static const EnumCodec<kit::DragStartBehavior>& codec();
};

inline std::optional<kit::DragStartBehavior> dragStartBehaviorFromJson(const base::Value& name) {
    return enumFromJson<kit::DragStartBehavior>(name);
}
inline base::Value dragStartBehaviorToJson(const std::optional<kit::DragStartBehavior>& value) {
    return enumToJson<kit::DragStartBehavior>(value);
}
