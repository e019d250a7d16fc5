/*
 * Lists the six JSON names for placing children along a main axis and pairs each with its
 * constant.
 */
#include "component/enum/MainAxisAlignment.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<kit::MainAxisAlignment>& EnumCodecOf<kit::MainAxisAlignment>::codec() {
    // A function-local static is built on the first call and lives until the program ends, so
    // callers may hold on to the returned reference.
    static const EnumCodec<kit::MainAxisAlignment> codec(u"MainAxisAlignment"_s,
                                                         {{u"start"_s, kit::MainAxisAlignment::start},
                                                          {u"end"_s, kit::MainAxisAlignment::end},
                                                          {u"center"_s, kit::MainAxisAlignment::center},
                                                          {u"spaceBetween"_s, kit::MainAxisAlignment::spaceBetween},
                                                          {u"spaceAround"_s, kit::MainAxisAlignment::spaceAround},
                                                          {u"spaceEvenly"_s, kit::MainAxisAlignment::spaceEvenly}});
    return codec;
}
