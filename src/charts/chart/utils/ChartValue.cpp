#include "charts/chart/utils/ChartValue.h"

#include "base/TextForm.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace charts {

QString Num::textForm() const {
    return isInt_ ? QString::number(i_) : base::doubleToString(d_);
}

Num operator+(Num a, Num b) {
    if (a.isInt_ && b.isInt_) return Num(static_cast<std::int64_t>(static_cast<std::uint64_t>(a.i_) + b.i_));
    return Num(a.toDouble() + b.toDouble());
}

Num operator-(Num a, Num b) {
    if (a.isInt_ && b.isInt_) return Num(static_cast<std::int64_t>(static_cast<std::uint64_t>(a.i_) - b.i_));
    return Num(a.toDouble() - b.toDouble());
}

Num operator*(Num a, Num b) {
    if (a.isInt_ && b.isInt_) return Num(static_cast<std::int64_t>(static_cast<std::uint64_t>(a.i_) * b.i_));
    return Num(a.toDouble() * b.toDouble());
}

Num operator-(Num a) {
    return a.isInt_ ? Num(static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(a.i_))) : Num(-a.d_);
}

bool operator==(Num a, Num b) {
    if (a.isInt_ && b.isInt_) return a.i_ == b.i_;
    return a.toDouble() == b.toDouble();
}

bool operator<(Num a, Num b) {
    if (a.isInt_ && b.isInt_) return a.i_ < b.i_;
    return a.toDouble() < b.toDouble();
}

Num minNum(Num a, Num b) {
    if (a.isNaN()) return a;
    if (b.isNaN()) return b;
    return b < a ? b : a;
}

Num maxNum(Num a, Num b) {
    if (a.isNaN()) return a;
    if (b.isNaN()) return b;
    return a < b ? b : a;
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
    if (a.isNum() && b.isNum()) return a.num() == b.num();
    return a.v_ == b.v_;
}

} // namespace charts
