/*
 * Pairs four JSON names with the trackball display modes.
 */
#include "component/enum/TrackballDisplayMode.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<charts::TrackballDisplayMode>& EnumCodecOf<charts::TrackballDisplayMode>::codec() {
    // "none" has a row of its own, so it reads as a real mode; an empty optional means that no
    // mode was obtained.
    static const EnumCodec<charts::TrackballDisplayMode> codec(
        u"TrackballDisplayMode"_s, {{u"none"_s, charts::TrackballDisplayMode::none},
                                    {u"floatAllPoints"_s, charts::TrackballDisplayMode::floatAllPoints},
                                    {u"groupAllPoints"_s, charts::TrackballDisplayMode::groupAllPoints},
                                    {u"nearestPoint"_s, charts::TrackballDisplayMode::nearestPoint}});
    return codec;
}
