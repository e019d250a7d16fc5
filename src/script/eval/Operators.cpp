/*
 * Computes the script language's binary operators and unary minus on dynamic values. The left
 * operand's type picks the rules: numbers, text, durations, lists and truth values each accept
 * their own operators and right operands. An operator the left type lacks, or a right operand of
 * the wrong type, ends in a ScriptFailure worded like Dart's own errors. Large texts are weighed
 * against the memory bound before they are built, and very large ones have the clock read
 * afterwards.
 */
#include "script/eval/Operators.h"

#include "base/IntMath.h"
#include "base/routines/DateTime.h"
#include "script/eval/EvalSupport.h"
#include "script/eval/StackTrace.h"

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace script_eval {

using base::Value;
using dart::Tok;

namespace {

[[noreturn]] void noOperator(const Value& left, Tok op) {
    throw ScriptFailure(u"NoSuchMethodError: Class '"_s + left.typeName() + u"' has no instance method '"_s +
                        QLatin1StringView(dart::tokenText(op)) + u"'."_s);
}

[[noreturn]] void wrongOperand(const Value& right, const QString& expected) {
    throw ScriptFailure(u"type '"_s + right.typeName() + u"' is not a subtype of type '"_s + expected +
                        u"' of 'other'"_s);
}

// Whole-number comparison of an int with a double, exact for every int.
int compareIntDouble(std::int64_t a, double b) {
    if (std::isnan(b)) return 2;
    // The bounds are 2^63 and -2^63, checked before the cast below, which is undefined for a
    // double outside the int64 range. -2^63 itself fits, hence the strict comparison on the next
    // line.
    if (b >= 9223372036854775808.0) return -1;
    if (b < -9223372036854775808.0) return 1;
    const double t = std::trunc(b);
    const auto bi = static_cast<std::int64_t>(t);
    // Comparing as ints keeps what a conversion to double would round away: 9007199254740993
    // against 9007199254740992.0 gives 1. With equal whole parts the fraction decides: 3 against
    // 3.5 gives -1, -3 against -3.5 gives 1.
    if (a != bi) return a < bi ? -1 : 1;
    if (b > t) return -1;
    if (b < t) return 1;
    return 0;
}

// -1, 0, 1, or 2 when unordered (NaN).
int compareNumbers(const Value& a, const Value& b) {
    if (a.isInt() && b.isInt()) return a.toInt() < b.toInt() ? -1 : a.toInt() > b.toInt() ? 1 : 0;
    if (a.isInt()) return compareIntDouble(a.toInt(), b.toDouble());
    if (b.isInt()) {
        const int c = compareIntDouble(b.toInt(), a.toDouble());
        // The operands were swapped, so the order is turned round; the unordered mark 2 has no
        // opposite and passes unchanged.
        return c == 2 ? 2 : -c;
    }
    const double x = a.toDouble(), y = b.toDouble();
    if (std::isnan(x) || std::isnan(y)) return 2;
    return x < y ? -1 : x > y ? 1 : 0;
}

std::int64_t doubleToInt(double d) {
    if (std::isnan(d) || std::isinf(d)) throw ScriptFailure(u"Unsupported operation: Infinity or NaN toInt"_s);
    // As a double this literal rounds up to 2^63, so the test catches each value too large for the
    // cast; such values are clamped, not refused.
    if (d >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

[[noreturn]] void divisionByZero() {
    throw ScriptFailure(u"IntegerDivisionByZeroException"_s);
}

Value numberOperator(Tok op, const Value& a, const Value& b) {
    if (!b.isNum()) wrongOperand(b, u"num"_s);
    // Two ints give an int for plus, minus and star; one double among them makes the result a
    // double: 2 + 3 is 5, 2 + 3.0 is 5.0.
    const bool ints = a.isInt() && b.isInt();
    const std::int64_t x = a.toInt(), y = b.toInt();
    const double dx = a.toDouble(), dy = b.toDouble();
    switch (op) {
    case Tok::Plus:
        return ints ? Value(base::wrapAdd(x, y)) : Value(dx + dy);
    case Tok::Minus:
        return ints ? Value(base::wrapSub(x, y)) : Value(dx - dy);
    case Tok::Star:
        return ints ? Value(base::wrapMul(x, y)) : Value(dx * dy);
    case Tok::Slash:
        // Divides as doubles even for two ints: 7 / 2 is 3.5, and a zero divisor gives infinity or
        // NaN instead of a failure.
        return Value(dx / dy);
    case Tok::TildeSlash:
        if (ints) {
            if (y == 0) divisionByZero();
            return Value(base::truncDiv(x, y));
        }
        // 7.5 ~/ 2 is 3.75, cut to the int 3. A zero divisor gives infinity or NaN here, which
        // doubleToInt refuses.
        return Value(doubleToInt(std::trunc(dx / dy)));
    case Tok::Percent:
        if (ints) {
            if (y == 0) divisionByZero();
            return Value(base::euclidMod(x, y));
        } else {
            // fmod takes the sign of the left operand, so a negative remainder is lifted by the
            // divisor's size: -5.5 % 3 gives -2.5, then 0.5.
            double r = std::fmod(dx, dy);
            if (r < 0) r += std::fabs(dy);
            return Value(r);
        }
    case Tok::Lt:
        return compareNumbers(a, b) == -1;
    case Tok::Gt:
        return compareNumbers(a, b) == 1;
    case Tok::LtEq: {
        const int c = compareNumbers(a, b);
        return c == -1 || c == 0;
    }
    case Tok::GtEq: {
        const int c = compareNumbers(a, b);
        // Testing c >= 0 instead would let the unordered 2 through and make a comparison with NaN
        // true.
        return c == 1 || c == 0;
    }
    default:
        break;
    }
    // What is left, shifts and bit operators, works on ints alone; a double on the left lacks the
    // operator, one on the right is a wrong operand.
    if (!a.isInt()) noOperator(a, op);
    if (!b.isInt()) wrongOperand(b, u"int"_s);
    switch (op) {
    case Tok::LtLt:
    case Tok::GtGt:
        if (y < 0) throw ScriptFailure(u"Invalid argument(s): "_s + QString::number(y));
        return op == Tok::LtLt ? base::shiftLeft(x, y) : base::shiftRight(x, y);
    case Tok::Bar:
        return Value(x | y);
    case Tok::Amp:
        return Value(x & y);
    default:
        noOperator(a, op);
    }
}

// A large text is weighed against the run's memory bound before it is made.
void reserveText(std::int64_t length) {
    // From 524288 characters on, at two bytes each, the text takes 1 MiB or more; shorter ones
    // skip the reservation.
    if (length >= (std::int64_t(1) << 19)) script_eval::reserveMemory(length * std::int64_t(sizeof(QChar)));
}

// "ab" * 3: the text repeated; no text for a count of zero or less.
Value repeatText(const QString& text, const Value& times) {
    if (!times.isInt()) wrongOperand(times, u"int"_s);
    const std::int64_t n = times.toInt();
    if (n <= 0 || text.isEmpty()) return Value(QString());
    // Beyond what a text can hold the script language runs out of memory.
    constexpr std::int64_t kMaxLength = std::int64_t(1) << 30;
    // Dividing the limit avoids an overflow in n * size; the return above for empty text keeps the
    // divisor from being zero. For three characters the largest count is 357913941.
    if (n > kMaxLength / text.size()) throw ScriptFailure(u"Out of Memory"_s);
    reserveText(n * text.size());
    return Value(text.repeated(static_cast<qsizetype>(n)));
}

const script::Duration* asDuration(const Value& v) {
    return v.asObject<script::Duration>();
}

// Requires a duration on the left. The first switch settles the operators that take a number and
// refuses unknown ones; those that pass it need a duration on the right.
Value durationOperator(Tok op, const Value& a, const Value& b) {
    const std::int64_t x = asDuration(a)->micros();
    switch (op) {
    case Tok::Star: {
        if (!b.isNum()) wrongOperand(b, u"num"_s);
        if (b.isInt()) return script::Duration::make(base::wrapMul(x, b.toInt()));
        // A fractional factor rounds to the nearest microsecond, halves away from zero: 3
        // microseconds * 0.5 gives 2.
        return script::Duration::make(doubleToInt(std::round(static_cast<double>(x) * b.toDouble())));
    }
    case Tok::TildeSlash:
        if (!b.isInt()) wrongOperand(b, u"int"_s);
        if (b.toInt() == 0) divisionByZero();
        return script::Duration::make(base::truncDiv(x, b.toInt()));
    case Tok::Plus:
    case Tok::Minus:
    case Tok::Lt:
    case Tok::Gt:
    case Tok::LtEq:
    case Tok::GtEq:
        break;
    default:
        noOperator(a, op);
    }
    const script::Duration* other = asDuration(b);
    if (!other) wrongOperand(b, u"Duration"_s);
    const std::int64_t y = other->micros();
    switch (op) {
    case Tok::Plus:
        return script::Duration::make(base::wrapAdd(x, y));
    case Tok::Minus:
        return script::Duration::make(base::wrapSub(x, y));
    case Tok::Lt:
        return x < y;
    case Tok::Gt:
        return x > y;
    case Tok::LtEq:
        return x <= y;
    // Only GtEq gets here, as the first switch let six operators through and five are handled
    // above.
    default:
        return x >= y;
    }
}

} // namespace

// Judges the token alone: true does not promise that binaryOperator accepts the operands, as text
// minus text still fails there. Equality tests are not among these operators.
bool isArithmeticOperator(Tok op) {
    switch (op) {
    case Tok::Plus:
    case Tok::Minus:
    case Tok::Star:
    case Tok::Slash:
    case Tok::TildeSlash:
    case Tok::Percent:
    case Tok::Lt:
    case Tok::Gt:
    case Tok::LtEq:
    case Tok::GtEq:
    case Tok::LtLt:
    case Tok::GtGt:
    case Tok::Bar:
    case Tok::Amp:
        return true;
    default:
        return false;
    }
}

namespace {
// A large result may have cost any time and much memory: the clock is read again, as after a host call, so that
// the run's bounds are looked at before the next step grows it further.
Value counted(Value result, qsizetype size) {
    if (size >= (qsizetype(1) << 20)) script_eval::afterHostCall();
    return result;
}
} // namespace

Value binaryOperator(Tok op, const Value& a, const Value& b) {
    if (a.isNum()) return numberOperator(op, a, b);
    if (a.isString() && op == Tok::Plus) {
        if (!b.isString()) wrongOperand(b, u"String"_s);
        reserveText(std::int64_t(a.toString().size()) + b.toString().size());
        QString joined = a.toString() + b.toString();
        const qsizetype size = joined.size();
        return counted(Value(std::move(joined)), size);
    }
    if (a.isString() && op == Tok::Star) {
        Value repeated = repeatText(a.toString(), b);
        const qsizetype size = repeated.isString() ? repeated.toString().size() : 0;
        return counted(std::move(repeated), size);
    }
    if (asDuration(a)) return durationOperator(op, a, b);
    if (a.isList() && op == Tok::Plus) {
        if (!b.isList()) wrongOperand(b, u"List<dynamic>"_s);
        // The left items are copied into a new vector, so neither operand changes and a list can
        // be added to itself.
        std::vector<Value> items = a.asList()->items();
        items.insert(items.end(), b.asList()->begin(), b.asList()->end());
        return Value::list(std::move(items));
    }
    if (a.isBool() && (op == Tok::Bar || op == Tok::Amp)) {
        if (!b.isBool()) wrongOperand(b, u"bool"_s);
        // Both operands were evaluated before the call, so nothing is skipped here when the left
        // one already decides.
        return op == Tok::Bar ? (a.toBool() || b.toBool()) : (a.toBool() && b.toBool());
    }
    noOperator(a, op);
}

// Keeps the operand's type; anything but a number or duration fails under the same minus token as
// a subtraction.
Value negate(const Value& v) {
    if (v.isInt()) return base::wrapNeg(v.toInt());
    if (v.isDouble()) return -v.toDouble();
    if (const script::Duration* d = asDuration(v)) return script::Duration::make(base::wrapNeg(d->micros()));
    noOperator(v, Tok::Minus);
}

} // namespace script_eval
