#pragma once
// The values that series mappers give and axes compute with. A number stays an integer until a step divides or
// adds a fraction, so label texts read "5" for an integer and "5.0" for a whole double.

#include <QtCore/QString>

#include <cstdint>
#include <variant>

namespace charts {

class Num {
public:
    constexpr Num() = default;
    constexpr Num(int v)
        : isInt_(true)
        , i_(v) {}
    constexpr Num(std::int64_t v)
        : isInt_(true)
        , i_(v) {}
    constexpr Num(double v)
        : isInt_(false)
        , d_(v) {}

    constexpr bool isInt() const { return isInt_; }
    constexpr std::int64_t toInt() const { return isInt_ ? i_ : static_cast<std::int64_t>(d_); }
    constexpr double toDouble() const { return isInt_ ? static_cast<double>(i_) : d_; }
    bool isNaN() const { return !isInt_ && d_ != d_; }
    // "5" for an integer, "5.0", "0.25", "1e+21", "NaN" for doubles.
    QString textForm() const;

    // Integers wrap as unsigned ones do; any double makes a double. Inline: a large series' layout does this
    // arithmetic several times a point.
    friend Num operator+(Num a, Num b) {
        if (a.isInt_ && b.isInt_) return Num(static_cast<std::int64_t>(static_cast<std::uint64_t>(a.i_) + b.i_));
        return Num(a.toDouble() + b.toDouble());
    }
    friend Num operator-(Num a, Num b) {
        if (a.isInt_ && b.isInt_) return Num(static_cast<std::int64_t>(static_cast<std::uint64_t>(a.i_) - b.i_));
        return Num(a.toDouble() - b.toDouble());
    }
    friend Num operator*(Num a, Num b) {
        if (a.isInt_ && b.isInt_) return Num(static_cast<std::int64_t>(static_cast<std::uint64_t>(a.i_) * b.i_));
        return Num(a.toDouble() * b.toDouble());
    }
    // Always a double, as the charts' division is.
    friend Num operator/(Num a, Num b) { return Num(a.toDouble() / b.toDouble()); }
    friend Num operator-(Num a) {
        return a.isInt_ ? Num(static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(a.i_))) : Num(-a.d_);
    }
    // Numeric comparison: 1 == 1.0.
    friend bool operator==(Num a, Num b) {
        if (a.isInt_ && b.isInt_) return a.i_ == b.i_;
        return a.toDouble() == b.toDouble();
    }
    friend bool operator<(Num a, Num b) {
        if (a.isInt_ && b.isInt_) return a.i_ < b.i_;
        return a.toDouble() < b.toDouble();
    }
    friend bool operator>(Num a, Num b) { return b < a; }
    friend bool operator<=(Num a, Num b) { return !(b < a) && !a.isNaN() && !b.isNaN(); }
    friend bool operator>=(Num a, Num b) { return b <= a; }

private:
    bool isInt_ = true;
    // One of the two, as isInt_ says: a number of a large series stays small.
    union {
        std::int64_t i_ = 0;
        double d_;
    };
};

// The smaller and the larger of two numbers; NaN wins.
inline Num minNum(Num a, Num b) {
    if (a.isNaN()) return a;
    if (b.isNaN()) return b;
    return b < a ? b : a;
}
inline Num maxNum(Num a, Num b) {
    if (a.isNaN()) return a;
    if (b.isNaN()) return b;
    return a < b ? b : a;
}

// A raw value from a series mapper: none, a number or a text.
class ChartValue {
public:
    ChartValue() = default;
    ChartValue(Num n)
        : v_(n) {}
    ChartValue(int n)
        : v_(Num(n)) {}
    ChartValue(std::int64_t n)
        : v_(Num(n)) {}
    ChartValue(double n)
        : v_(Num(n)) {}
    ChartValue(QString s)
        : v_(std::move(s)) {}

    bool isNone() const { return std::holds_alternative<std::monostate>(v_); }
    bool isNum() const { return std::holds_alternative<Num>(v_); }
    bool isText() const { return std::holds_alternative<QString>(v_); }
    Num num() const { return isNum() ? std::get<Num>(v_) : Num(); }
    const QString& text() const;
    // "null", a number's text form or the text itself.
    QString textForm() const;
    friend bool operator==(const ChartValue& a, const ChartValue& b);

private:
    std::variant<std::monostate, Num, QString> v_{};
};

} // namespace charts
