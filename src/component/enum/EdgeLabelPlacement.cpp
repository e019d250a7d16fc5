/*
 * Maps charts::EdgeLabelPlacement to JSON names; "none" selects an enumerator, whereas null means
 * that no placement was given, and the two stay distinct when written back.
 */
#include "component/enum/EdgeLabelPlacement.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<charts::EdgeLabelPlacement>& EnumCodecOf<charts::EdgeLabelPlacement>::codec() {
    static const EnumCodec<charts::EdgeLabelPlacement> codec(u"EdgeLabelPlacement"_s,
                                                             {{u"none"_s, charts::EdgeLabelPlacement::none},
                                                              {u"hide"_s, charts::EdgeLabelPlacement::hide},
                                                              {u"shift"_s, charts::EdgeLabelPlacement::shift}});
    return codec;
}
