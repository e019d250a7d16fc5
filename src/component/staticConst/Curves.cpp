/*
 * Builds the curve codec once from the kit's own list of named curves, so a curve added there
 * needs no change here.
 */
#include "component/staticConst/Curves.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<kit::CurveRef>& EnumCodecOf<kit::CurveRef>::codec() {
    static const EnumCodec<kit::CurveRef> codec = [] {
        std::vector<EnumCodec<kit::CurveRef>::Row> rows;
        for (const kit::Curves::Named& named : kit::Curves::named())
            rows.push_back({named.name, named.curve});
        return EnumCodec<kit::CurveRef>(u"Curve"_s, std::move(rows));
    }();
    return codec;
}
