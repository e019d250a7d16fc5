/*
 * Gives numbers and raw chart values their text form and compares raw values.
 */
#include "charts/chart/utils/ChartValue.h"

#include "base/TextForm.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace charts {

QString Num::textForm() const {
    return isInt_ ? QString::number(i_) : base::doubleToString(d_);
}

const QString& ChartValue::text() const {
    static const QString empty;
    return isText() ? std::get<QString>(v_) : empty;
}

QString ChartValue::textForm() const {
    if (isNone()) return u"null"_s;
    if (isNum()) return num().textForm();
    return text();
}

bool operator==(const ChartValue& a, const ChartValue& b) {
    // Num's comparison makes 1 equal 1.0; otherwise both kinds must match, so the text "1" differs
    // from the number 1.
    if (a.isNum() && b.isNum()) return a.num() == b.num();
    return a.v_ == b.v_;
}

} // namespace charts
