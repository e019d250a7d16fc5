/*
 * Gives three swiper layouts their JSON names, written in capitals like the constants, so
 * "DEFAULT" is the name to use for the default layout.
 */
#include "component/enum/SwiperLayout.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<kit::SwiperLayout>& EnumCodecOf<kit::SwiperLayout>::codec() {
    static const EnumCodec<kit::SwiperLayout> codec(u"SwiperLayout"_s, {{u"DEFAULT"_s, kit::SwiperLayout::DEFAULT},
                                                                        {u"STACK"_s, kit::SwiperLayout::STACK},
                                                                        {u"TINDER"_s, kit::SwiperLayout::TINDER}});
    return codec;
}
