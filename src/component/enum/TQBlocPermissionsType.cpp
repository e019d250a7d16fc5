/*
 * Pairs the JSON names menu, widget and api with the permission type constants.
 */
#include "component/enum/TQBlocPermissionsType.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<TQBlocPermissionsType>& EnumCodecOf<TQBlocPermissionsType>::codec() {
    // Callers share this one object; being const, it cannot be replaced through the reference.
    static const EnumCodec<TQBlocPermissionsType> codec(u"TQBlocPermissionsType"_s,
                                                        {{u"menu"_s, TQBlocPermissionsType::menu},
                                                         {u"widget"_s, TQBlocPermissionsType::widget},
                                                         {u"api"_s, TQBlocPermissionsType::api}});
    return codec;
}
