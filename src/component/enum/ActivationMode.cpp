/*
 * Holds the table that pairs each listed charts::ActivationMode value with its text name.
 */
#include "component/enum/ActivationMode.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<charts::ActivationMode>& EnumCodecOf<charts::ActivationMode>::codec() {
    // Built on the first call and shared by later ones, so the returned reference stays valid
    // until static objects are destroyed at exit.
    static const EnumCodec<charts::ActivationMode> codec(u"ActivationMode"_s,
                                                         {{u"singleTap"_s, charts::ActivationMode::singleTap},
                                                          {u"doubleTap"_s, charts::ActivationMode::doubleTap},
                                                          {u"longPress"_s, charts::ActivationMode::longPress},
                                                          {u"none"_s, charts::ActivationMode::none}});
    return codec;
}
