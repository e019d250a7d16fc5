/*
 * Defines the table that turns blend mode names in JSON into kit::BlendMode values and back. The
 * header's helpers reach it through codec(); reading scans the rows from the top by name, writing
 * scans them by value. A name outside the table, such as "SrcOver" with a capital S, reads as an
 * empty optional, which in turn writes as null.
 */
#include "component/enum/BlendMode.h"

using namespace Qt::Literals::StringLiterals;

// Hands out a reference to one function-local static. C++ runs its construction once, on the first
// call, even if several threads arrive together; later calls only return it.
const EnumCodec<kit::BlendMode>& EnumCodecOf<kit::BlendMode>::codec() {
    // The JSON text and the enumerator differ in one row: xor is an operator keyword in C++ and
    // cannot name an enumerator, hence xor_, while documents carry "xor". An enumerator added to
    // kit::BlendMode without a row here still compiles, but it writes as null and its name reads
    // as empty.
    static const EnumCodec<kit::BlendMode> codec(u"BlendMode"_s, {{u"clear"_s, kit::BlendMode::clear},
                                                                  {u"src"_s, kit::BlendMode::src},
                                                                  {u"dst"_s, kit::BlendMode::dst},
                                                                  {u"srcOver"_s, kit::BlendMode::srcOver},
                                                                  {u"dstOver"_s, kit::BlendMode::dstOver},
                                                                  {u"srcIn"_s, kit::BlendMode::srcIn},
                                                                  {u"dstIn"_s, kit::BlendMode::dstIn},
                                                                  {u"srcOut"_s, kit::BlendMode::srcOut},
                                                                  {u"dstOut"_s, kit::BlendMode::dstOut},
                                                                  {u"srcATop"_s, kit::BlendMode::srcATop},
                                                                  {u"dstATop"_s, kit::BlendMode::dstATop},
                                                                  {u"xor"_s, kit::BlendMode::xor_},
                                                                  {u"plus"_s, kit::BlendMode::plus},
                                                                  {u"modulate"_s, kit::BlendMode::modulate},
                                                                  {u"screen"_s, kit::BlendMode::screen},
                                                                  {u"overlay"_s, kit::BlendMode::overlay},
                                                                  {u"darken"_s, kit::BlendMode::darken},
                                                                  {u"lighten"_s, kit::BlendMode::lighten},
                                                                  {u"colorDodge"_s, kit::BlendMode::colorDodge},
                                                                  {u"colorBurn"_s, kit::BlendMode::colorBurn},
                                                                  {u"hardLight"_s, kit::BlendMode::hardLight},
                                                                  {u"softLight"_s, kit::BlendMode::softLight},
                                                                  {u"difference"_s, kit::BlendMode::difference},
                                                                  {u"exclusion"_s, kit::BlendMode::exclusion},
                                                                  {u"multiply"_s, kit::BlendMode::multiply},
                                                                  {u"hue"_s, kit::BlendMode::hue},
                                                                  {u"saturation"_s, kit::BlendMode::saturation},
                                                                  {u"color"_s, kit::BlendMode::color},
                                                                  {u"luminosity"_s, kit::BlendMode::luminosity}});
    return codec;
}
