/*
 * Pairs the JSON names vertical, horizontal and none with the trackball line types.
 */
#include "component/enum/TrackballLineType.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<charts::TrackballLineType>& EnumCodecOf<charts::TrackballLineType>::codec() {
    // Here too "none" is an ordinary constant, so choosing no line differs from leaving the
    // setting out.
    static const EnumCodec<charts::TrackballLineType> codec(u"TrackballLineType"_s,
                                                            {{u"vertical"_s, charts::TrackballLineType::vertical},
                                                             {u"horizontal"_s, charts::TrackballLineType::horizontal},
                                                             {u"none"_s, charts::TrackballLineType::none}});
    return codec;
}
