#pragma once
#include "component/enum/EnumCodec.h"
#include "kit/text/TextInputType.h"

template <> struct EnumCodecOf<kit::TextInputType> {
    static const EnumCodec<kit::TextInputType>& codec();
};

inline std::optional<kit::TextInputType> textInputTypeFromJson(const base::Value& name) {
    return enumFromJson<kit::TextInputType>(name);
}
// A number kind is named by its set flags; a kind with flags where none belong, or the no-keyboard kind, has no
// name.
inline base::Value textInputTypeToJson(const std::optional<kit::TextInputType>& value) {
    return enumToJson<kit::TextInputType>(value);
}
