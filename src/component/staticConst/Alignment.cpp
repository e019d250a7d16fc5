/*
 * Pairs nine alignment names with their kit values for the JSON helpers of the header.
 */
#include "component/staticConst/Alignment.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<kit::Alignment>& EnumCodecOf<kit::Alignment>::codec() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and static initialisers elsewhere cannot meet it unbuilt. An alignment other than
    // these nine has no row here.
    static const EnumCodec<kit::Alignment> codec(u"Alignment"_s, {{u"topLeft"_s, kit::Alignment::topLeft()},
                                                                  {u"topCenter"_s, kit::Alignment::topCenter()},
                                                                  {u"topRight"_s, kit::Alignment::topRight()},
                                                                  {u"centerLeft"_s, kit::Alignment::centerLeft()},
                                                                  {u"center"_s, kit::Alignment::center()},
                                                                  {u"centerRight"_s, kit::Alignment::centerRight()},
                                                                  {u"bottomLeft"_s, kit::Alignment::bottomLeft()},
                                                                  {u"bottomCenter"_s, kit::Alignment::bottomCenter()},
                                                                  {u"bottomRight"_s, kit::Alignment::bottomRight()}});
    return codec;
}
