/*
 * Matches "date", "time" and "dateTime" as whole names, so "datetime" in lower case finds no row.
 */
#include "component/enum/DateTimeType.h"

using namespace Qt::Literals::StringLiterals;

const EnumCodec<DateTimeType>& EnumCodecOf<DateTimeType>::codec() {
    static const EnumCodec<DateTimeType> codec(
        u"DateTimeType"_s,
        {{u"date"_s, DateTimeType::date}, {u"time"_s, DateTimeType::time}, {u"dateTime"_s, DateTimeType::dateTime}});
    return codec;
}
