/*
 * Builds, on first use, the table that matches "curve" and "line" with their charts::ConnectorType
 * values.
 */
#include "component/enum/ConnectorType.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<charts::ConnectorType>& EnumCodecOf<charts::ConnectorType>::codec() {
    static const EnumCodec<charts::ConnectorType> codec(
        u"ConnectorType"_s, {{u"curve"_s, charts::ConnectorType::curve}, {u"line"_s, charts::ConnectorType::line}});
    return codec;
}
