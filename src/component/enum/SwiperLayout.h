/*
 * Moves swiper layouts between JSON and the kit enum, with an optional on the C++ side in both
 * directions.
 */
#pragma once
#include "component/enum/EnumCodec.h"
#include "kit/carousel/SwiperLayout.h"

template <> struct EnumCodecOf<kit::SwiperLayout> {
    static const EnumCodec<kit::SwiperLayout>& codec();
};

inline std::optional<kit::SwiperLayout> swiperLayoutFromJson(const base::Value& name) {
    return enumFromJson<kit::SwiperLayout>(name);
}
inline base::Value swiperLayoutToJson(const std::optional<kit::SwiperLayout>& value) {
    return enumToJson<kit::SwiperLayout>(value);
}
