/*
 * Lets a mouse cursor travel through JSON as a name, by giving the generic enum helpers a codec
 * for it.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "kit/widgets/MouseRegion.h"

template <> struct EnumCodecOf<kit::MouseCursor> {
    static const EnumCodec<kit::MouseCursor>& codec();
};

inline std::optional<kit::MouseCursor> mouseCursorFromJson(const base::Value& name) {
    return enumFromJson<kit::MouseCursor>(name);
}
inline base::Value mouseCursorToJson(const std::optional<kit::MouseCursor>& value) {
    return enumToJson<kit::MouseCursor>(value);
}
