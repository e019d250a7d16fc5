/*
 * Pairs font weight names with kit weights, for the JSON helpers of the header.
 */
#include "component/staticConst/FontWeight.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<kit::FontWeight>& EnumCodecOf<kit::FontWeight>::codec() {
    // Numeric names and the words normal and bold are separate rows, so a document may use either
    // style. The names are stored in documents: renaming a row would leave existing ones with a
    // name that no longer matches. The table is built on the first call and shared by later ones.
    static const EnumCodec<kit::FontWeight> codec(u"FontWeight"_s, {{u"w100"_s, kit::FontWeight::w100()},
                                                                    {u"w200"_s, kit::FontWeight::w200()},
                                                                    {u"w300"_s, kit::FontWeight::w300()},
                                                                    {u"w400"_s, kit::FontWeight::w400()},
                                                                    {u"w500"_s, kit::FontWeight::w500()},
                                                                    {u"w600"_s, kit::FontWeight::w600()},
                                                                    {u"w700"_s, kit::FontWeight::w700()},
                                                                    {u"w800"_s, kit::FontWeight::w800()},
                                                                    {u"w900"_s, kit::FontWeight::w900()},
                                                                    {u"normal"_s, kit::FontWeight::normal()},
                                                                    {u"bold"_s, kit::FontWeight::bold()}});
    return codec;
}
