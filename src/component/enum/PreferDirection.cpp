/*
 * Names twelve preferred directions in JSON, made of four sides with three places on each: top and
 * bottom combine with left, center and right, while left and right combine with top, center and
 * bottom.
 */
#include "component/enum/PreferDirection.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<kit::PreferDirection>& EnumCodecOf<kit::PreferDirection>::codec() {
    // Word order is part of the name: "topLeft" and "leftTop" are separate rows with separate
    // constants. Swapping the two words in JSON therefore selects another direction, not another
    // spelling of the same one.
    static const EnumCodec<kit::PreferDirection> codec(u"PreferDirection"_s,
                                                       {{u"topLeft"_s, kit::PreferDirection::topLeft},
                                                        {u"topCenter"_s, kit::PreferDirection::topCenter},
                                                        {u"topRight"_s, kit::PreferDirection::topRight},
                                                        {u"bottomLeft"_s, kit::PreferDirection::bottomLeft},
                                                        {u"bottomCenter"_s, kit::PreferDirection::bottomCenter},
                                                        {u"bottomRight"_s, kit::PreferDirection::bottomRight},
                                                        {u"leftTop"_s, kit::PreferDirection::leftTop},
                                                        {u"leftCenter"_s, kit::PreferDirection::leftCenter},
                                                        {u"leftBottom"_s, kit::PreferDirection::leftBottom},
                                                        {u"rightTop"_s, kit::PreferDirection::rightTop},
                                                        {u"rightCenter"_s, kit::PreferDirection::rightCenter},
                                                        {u"rightBottom"_s, kit::PreferDirection::rightBottom}});
    return codec;
}
