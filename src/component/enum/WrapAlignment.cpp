/*
 * Names the six wrap alignments in JSON.
 */
#include "component/enum/WrapAlignment.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<kit::WrapAlignment>& EnumCodecOf<kit::WrapAlignment>::codec() {
    // The names are the same as those for main axis alignment, but the tables cannot clash: codecs
    // are chosen by C++ type, so "start" here gives a wrap alignment.
    static const EnumCodec<kit::WrapAlignment> codec(u"WrapAlignment"_s,
                                                     {{u"start"_s, kit::WrapAlignment::start},
                                                      {u"end"_s, kit::WrapAlignment::end},
                                                      {u"center"_s, kit::WrapAlignment::center},
                                                      {u"spaceBetween"_s, kit::WrapAlignment::spaceBetween},
                                                      {u"spaceAround"_s, kit::WrapAlignment::spaceAround},
                                                      {u"spaceEvenly"_s, kit::WrapAlignment::spaceEvenly}});
    return codec;
}
