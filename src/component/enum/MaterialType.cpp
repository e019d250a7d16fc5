/*
 * Pairs five JSON names with the material type constants.
 */
#include "component/enum/MaterialType.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<kit::MaterialType>& EnumCodecOf<kit::MaterialType>::codec() {
    using T = kit::MaterialType;
    // Changing a string here changes the name that is read and written for that constant, so
    // existing JSON depends on this spelling.
    static const EnumCodec<T> codec(u"MaterialType"_s, {{u"canvas"_s, T::canvas},
                                                        {u"card"_s, T::card},
                                                        {u"circle"_s, T::circle},
                                                        {u"button"_s, T::button},
                                                        {u"transparency"_s, T::transparency}});
    return codec;
}
