// Routines on single values: texts, numbers, conversions, money, random numbers, JSON, digests and Base64.
#include "base/routines/DateTime.h"
#include "base/routines/EcmaRegExp.h"
#include "base/routines/Routines.h"

#include "base/IntMath.h"
#include "base/Json.h"
#include "base/TextForm.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QMessageAuthenticationCode>

#include <cmath>
#include <limits>

namespace script {

using base::Value;

namespace {

// Returns a reference, so a routine that edits the text takes its own copy first, as
// stringReplaceRange does.
const QString& text(const Args& a, int i) {
    return a[i].toString();
}

Value fromInt(std::int64_t i) {
    return Value(static_cast<long long>(i));
}

int sign(std::int64_t n) {
    return n < 0 ? -1 : n > 0 ? 1 : 0;
}

// Dart's double-to-int: truncation that saturates; non-finite values are refused.
std::int64_t truncateToInt(double d) {
    // The casts below are undefined for NaN and infinity, so failCall must not return here.
    if (!std::isfinite(d)) failCall(QStringLiteral("Unsupported operation: Infinity or NaN toInt"));
    // As a double this literal is 2^63, the first value too large for an int. The test with >=
    // therefore stops everything the cast cannot hold.
    if (d >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

// Searches from start but copies from the beginning, so the text before start is kept. copied
// marks how much of s is already dealt with. Replacing the first "b" in "abcabc" with "X" from
// start 2 hits at 4, appends "abca" and "X", sets copied to 5 and ends with "abcaXc".
QString replaceFrom(const QString& s, const QString& from, const QString& to, qsizetype start, bool all) {
    QString out;
    qsizetype pos = start;
    qsizetype copied = 0;
    // Reaching s.size() is allowed so that an empty pattern also matches at the end: replacing ""
    // with "-" in "ab" gives "-a-b-".
    while (pos <= s.size()) {
        const qsizetype hit = s.indexOf(from, pos);
        if (hit < 0) break;
        out += QStringView(s).mid(copied, hit - copied);
        out += to;
        copied = hit + from.size();
        if (!all) break;
        // An empty pattern matches between every pair of code units.
        if (from.isEmpty()) {
            // After an empty match the next code unit is copied by hand and stepped over;
            // otherwise pos would stay on the same hit and the loop would not end.
            if (hit < s.size()) out += s[hit];
            copied = hit + 1;
        }
        pos = copied;
    }
    // An empty match at the very end leaves copied one past the size, with no rest to append.
    if (copied > s.size()) return out;
    out += QStringView(s).mid(copied);
    return out;
}

Value splitString(CallContext&, const Args& a) {
    const QString& s = text(a, 0);
    const QString& sep = text(a, 1);
    auto out = base::makeRef<base::List>();
    // Qt would add an empty piece at both ends for an empty separator, so this case is split by
    // hand, one item per UTF-16 code unit. Empty text then gives an empty list, whereas with a
    // separator it gives one empty item.
    if (sep.isEmpty()) {
        for (QChar c : s)
            out->append(QString(c));
        return Value(out);
    }
    // Empty pieces are kept: "a,,b" split at "," gives "a", "" and "b".
    for (const QStringView piece : QStringView(s).split(sep))
        out->append(piece.toString());
    return Value(out);
}

// The index counts UTF-16 code units. It is -1 when nothing is found and 0 for an empty search
// text.
Value findString(CallContext&, const Args& a) {
    return fromInt(text(a, 0).indexOf(text(a, 1)));
}

Value stringToUpperCase(CallContext&, const Args& a) {
    return text(a, 0).toUpper();
}

Value stringToLowerCase(CallContext&, const Args& a) {
    return text(a, 0).toLower();
}

// Both limits are inclusive. Callers use the value straight afterwards, so they rely on failRange
// not returning.
void checkRange(const char* what, std::int64_t value, std::int64_t low, std::int64_t high) {
    if (value < low || value > high) failRange(what, value, low, high);
}

Value stringLeft(CallContext&, const Args& a) {
    const QString& s = text(a, 0);
    const std::int64_t n = a[1].toInt();
    // QString::left would quietly return the whole text for a count out of range; the script gets
    // an error instead.
    checkRange("end", n, 0, s.size());
    return s.left(n);
}

Value stringCenter(CallContext&, const Args& a) {
    const QString& s = text(a, 0);
    const std::int64_t start = a[1].toInt();
    const std::int64_t end = a[2].toInt();
    checkRange("start", start, 0, s.size());
    // start has passed its own check by now and serves as the lower limit, so the length end -
    // start cannot be negative.
    checkRange("end", end, start, s.size());
    return s.mid(start, end - start);
}

Value stringRight(CallContext&, const Args& a) {
    const QString& s = text(a, 0);
    const std::int64_t n = a[1].toInt();
    // Checks the start that the count implies. For "hello", a count of 2 gives 3 and passes, 6
    // gives -1 and -1 gives 6, both refused. A plain subtraction would overflow for the lowest
    // int.
    checkRange("start", base::wrapSub(s.size(), n), 0, s.size());
    return s.right(n);
}

Value stringTrim(CallContext&, const Args& a) {
    return base::trimScriptSpace(text(a, 0)).toString();
}

Value stringReplaceAll(CallContext&, const Args& a) {
    return replaceFrom(text(a, 0), text(a, 1), text(a, 2), 0, true);
}

Value stringReplaceFirst(CallContext&, const Args& a) {
    const QString& s = text(a, 0);
    const std::int64_t start = a[3].toInt();
    // A start equal to the size is accepted: a non-empty pattern finds nothing there, while an
    // empty one appends the replacement.
    checkRange("startIndex", start, 0, s.size());
    return replaceFrom(s, text(a, 1), text(a, 2), start, false);
}

Value stringReplaceRange(CallContext&, const Args& a) {
    QString s = text(a, 0);
    const std::int64_t start = a[1].toInt();
    // A null end means the end of the text: "hello" with start 1, no end and "i" becomes "hi".
    const std::int64_t end = a[2].isNull() ? s.size() : a[2].toInt();
    checkRange("start", start, 0, s.size());
    checkRange("end", end, start, s.size());
    return s.replace(start, end - start, text(a, 3));
}

Value stringCompareTo(CallContext&, const Args& a) {
    // QString::compare promises only the sign of its result, so it is reduced to -1, 0 or 1. The
    // order is by code unit, which puts "Z" before "a".
    return sign(QString::compare(text(a, 0), text(a, 1), Qt::CaseSensitive));
}

Value stringRegExpHasMatch(CallContext&, const Args& a) {
    // The pattern comes first and the text second, and the flags are read by position, in the
    // order of this routine's signature in kRoutines.
    return regExpHasMatch(text(a, 0), text(a, 1),
                          {.multiLine = a[2].toBool(),
                           .caseSensitive = a[3].toBool(),
                           .unicode = a[4].toBool(),
                           .dotAll = a[5].toBool()});
}

Value cosine(CallContext&, const Args& a) {
    return std::cos(a[0].toDouble());
}

Value sine(CallContext&, const Args& a) {
    return std::sin(a[0].toDouble());
}

Value absolute(CallContext&, const Args& a) {
    // The lowest int has no positive counterpart, so a plain minus would overflow on it.
    if (a[0].isInt()) return fromInt(a[0].toInt() < 0 ? base::wrapNeg(a[0].toInt()) : a[0].toInt());
    if (a[0].isDouble()) return std::fabs(a[0].toDouble());
    // A value that is no number gives a default Value rather than a failed call.
    return {};
}

// Gives doubles a total order, which the built-in operators do not: -0.0 comes before 0.0, and NaN
// has a fixed place.
int compareDoubles(double a, double b) {
    if (a < b) return -1;
    if (a > b) return 1;
    if (a == b) {
        // The two zeros compare equal with ==, so only the sign bit tells them apart.
        if (a == 0) return std::signbit(a) == std::signbit(b) ? 0 : std::signbit(a) ? -1 : 1;
        return 0;
    }
    // NaN orders after every number and equals itself.
    if (std::isnan(a)) return std::isnan(b) ? 0 : 1;
    // Only b can be NaN here, so a, being a number, comes first.
    return -1;
}

Value intCompareTo(CallContext&, const Args& a) {
    const std::int64_t i = a[0].toInt();
    if (a[1].isInt()) {
        const std::int64_t j = a[1].toInt();
        // Compared rather than subtracted, since the difference of two distant ints can overflow.
        return i < j ? -1 : i > j ? 1 : 0;
    }
    const double d = a[1].toDouble();
    // Ints up to 2^53 in size convert to double exactly, so there the comparison may run on
    // doubles and respects fractions: 3 is less than 3.5. Past that, 2^53 + 1 would round to 2^53
    // and look equal to it.
    constexpr std::int64_t kExact = std::int64_t(1) << 53;
    if ((i >= -kExact && i <= kExact) || !std::isfinite(d)) return compareDoubles(static_cast<double>(i), d);
    // Beyond 2^53 a double is a whole number; compare exactly.
    if (d >= 9223372036854775808.0) return -1;
    // -2^63 itself fits in an int, so it is left to the cast.
    if (d < -9223372036854775808.0) return 1;
    // The cast may drop a fraction from a small d, but i is then beyond 2^53 in size, so the order
    // stays the same.
    const auto j = static_cast<std::int64_t>(d);
    return i < j ? -1 : i > j ? 1 : 0;
}

Value isString(CallContext&, const Args& a) {
    return a[0].isString();
}
Value isInt(CallContext&, const Args& a) {
    return a[0].isInt();
}
Value isDouble(CallContext&, const Args& a) {
    return a[0].isDouble();
}
Value isMap(CallContext&, const Args& a) {
    return a[0].isMap();
}
Value isList(CallContext&, const Args& a) {
    return a[0].isList();
}
Value isBool(CallContext&, const Args& a) {
    return a[0].isBool();
}

// The digit count is read and range-checked only for a double; every other value takes its text
// form and ignores it.
Value toStringRoutine(CallContext&, const Args& a) {
    if (!a[0].isDouble()) return base::textForm(a[0]);
    const std::int64_t digits = a[1].toInt();
    checkRange("fractionDigits", digits, 0, 20);
    return base::doubleToFixed(a[0].toDouble(), static_cast<int>(digits));
}

// Text that does not parse gives 0. A double is cut towards zero and held to the int range, and
// only NaN or infinity fails the call.
Value toIntRoutine(CallContext&, const Args& a) {
    if (a[0].isDouble()) return fromInt(truncateToInt(a[0].toDouble()));
    if (a[0].isInt()) return a[0];
    return fromInt(base::intTryParse(base::textForm(a[0])).value_or(0));
}

Value toDoubleRoutine(CallContext&, const Args& a) {
    if (a[0].isNum()) return a[0].toDouble();
    return base::doubleTryParse(base::textForm(a[0])).value_or(0.0);
}

// Works in two ways. A digit count of 1 or more builds a number of that length and ignores max; a
// null or smaller count draws one number below max, which is 1000 when null.
Value getRandomNum(CallContext& context, const Args& a) {
    const std::int64_t bound = a[0].isNull() ? 1000 : a[0].toInt();
    if (!a[1].isNull() && a[1].toInt() >= 1) {
        const std::int64_t count = a[1].toInt();
        // Twenty digits and more never fit in an int; refuse them before drawing.
        if (count > 19) failCall(QStringLiteral("FormatException: Invalid radix-10 number of %1 digits").arg(count));
        QString digits;
        for (std::int64_t i = 0; i < count; ++i) {
            std::int64_t d = context.randomBelow(10);
            // A leading zero is drawn again, or the number would come out shorter than asked. With
            // a count of 1, zero is a valid result and stays.
            while (i == 0 && count > 1 && d == 0)
                d = context.randomBelow(10);
            digits += QChar(u'0' + static_cast<char16_t>(d));
        }
        const std::optional<std::int64_t> n = base::intTryParse(digits);
        // Nineteen digits can still exceed 9223372036854775807, for instance when the first two
        // are 95. The call then fails instead of drawing again.
        if (!n) failCall(QStringLiteral("FormatException: Invalid radix-10 number (at character 1)\n%1").arg(digits));
        return fromInt(*n);
    }
    constexpr std::int64_t kMaxBound = std::int64_t(1) << 32;
    // Checked only here, because a call with a digit count never uses the bound.
    if (bound < 1 || bound > kMaxBound)
        failCall(QStringLiteral("RangeError: max must be in range 0 < max ≤ 2^32, was %1").arg(bound));
    return fromInt(context.randomBelow(bound));
}

Value color(CallContext&, const Args& a) {
    // Keeps the low 32 bits. The step through an unsigned type gives negative ints a defined
    // result: -1 becomes 0xFFFFFFFF.
    return Color::make(static_cast<std::uint32_t>(static_cast<std::uint64_t>(a[0].toInt()) & 0xFFFFFFFFu));
}

Value moneyToStr(CallContext&, const Args& a) {
    const std::int64_t cents = a[0].toInt(0);
    QString s = base::doubleToFixed(static_cast<double>(cents) / 100, 2);
    if (a[1].toBool()) {
        const qsizetype first = s.startsWith(u'-') ? 1 : 0;
        // Commas go in from right to left, so the positions still to come do not shift. In
        // "-123456.00" the point is at 7: a comma goes in at 4, and position 1 is refused because
        // first is 1, which gives "-123,456.00" and no comma right after the minus.
        for (qsizetype pos = s.indexOf(u'.') - 3; pos > first; pos -= 3)
            s.insert(pos, u',');
    }
    // Added last, since an earlier prefix would upset the search for the minus above. It stands
    // before the minus of a negative amount.
    if (a[2].toBool()) s.prepend(u'￥');
    return s;
}

Value moneyToInt(CallContext&, const Args& a) {
    const QString input = a[0].isNull() ? QStringLiteral("0") : text(a, 0);
    const std::optional<double> d = base::doubleTryParse(input);
    // Text that is not a number counts as no money; the call does not fail.
    if (!d) return 0;
    // Rounding makes up for binary fractions: 19.99 * 100 is 1998.9999999999998, which truncation
    // alone would turn into 1998.
    const double cents = std::round(*d * 100);
    // Must come before truncateToInt, which fails the call on such values.
    if (!std::isfinite(cents)) return 0;
    return fromInt(truncateToInt(cents));
}

Value jsonEncodeRoutine(CallContext&, const Args& a) {
    // Only the data part of the result reaches the script, here and in jsonDecodeRoutine.
    return base::jsonEncodeTry(a[0]).data;
}

Value jsonDecodeRoutine(CallContext&, const Args& a) {
    return base::jsonDecodeTry(QStringView(text(a, 0))).data;
}

Value md5(CallContext&, const Args& a) {
    // The digest covers the UTF-8 bytes of the text and comes back as 32 lowercase hex digits.
    return QString::fromLatin1(QCryptographicHash::hash(text(a, 0).toUtf8(), QCryptographicHash::Md5).toHex());
}

// Scripts pass the key first and the message second, while Qt's hash takes the message first,
// hence the swapped indices. The raw digest is encoded, not its hex form: 28 characters for SHA-1,
// 44 for SHA-256.
Value hmacBase64(const Args& a, QCryptographicHash::Algorithm algorithm) {
    const QByteArray mac = QMessageAuthenticationCode::hash(text(a, 1).toUtf8(), text(a, 0).toUtf8(), algorithm);
    return QString::fromLatin1(mac.toBase64());
}

Value hmacSHA1AndBase64(CallContext&, const Args& a) {
    return hmacBase64(a, QCryptographicHash::Sha1);
}

Value hmacSHA256AndBase64(CallContext&, const Args& a) {
    return hmacBase64(a, QCryptographicHash::Sha256);
}

Value base64Encode(CallContext&, const Args& a) {
    return QString::fromLatin1(text(a, 0).toUtf8().toBase64());
}

Value base64Decode(CallContext&, const Args& a) {
    const QString& s = text(a, 0);
    // Without this option Qt skips characters that are not Base64 instead of reporting them.
    const auto decoded = QByteArray::fromBase64Encoding(s.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // toLatin1 replaces characters it cannot express, so the original text is checked as well as
    // the converted bytes.
    bool latin1 = true;
    for (QChar c : s)
        latin1 = latin1 && c.unicode() < 0x80;
    if (!decoded || !latin1) failCall(QStringLiteral("FormatException: Invalid character\n%1").arg(s));
    // Each decoded byte becomes the one character with the same code.
    return QString::fromLatin1(*decoded);
}

Value fileSizeFormat(CallContext&, const Args& a) {
    return base::fileSizeText(a[0].toInt());
}

// Each entry ties a script name and its parameter list to a function. The functions read their
// arguments by index, so a change to the order of parameters needs the same change to the indices
// in the function.
constexpr RoutineDef kRoutines[] = {
    {"cos", "num x", cosine},
    {"sin", "num x", sine},
    {"abs", "dynamic x", absolute},
    {"splitString", "String text, String separator", splitString},
    {"findString", "String text, String search", findString},
    {"stringToUpperCase", "String text", stringToUpperCase},
    {"stringToLowerCase", "String text", stringToLowerCase},
    {"stringLeft", "String text, int count", stringLeft},
    {"stringCenter", "String text, int start, int end", stringCenter},
    {"stringRight", "String text, int count", stringRight},
    {"stringTrim", "String text", stringTrim},
    {"stringReplaceAll", "String text, String from, String to", stringReplaceAll},
    {"stringReplaceFirst", "String text, String from, String to, [int startIndex = 0]", stringReplaceFirst},
    {"stringReplaceRange", "String text, int start, int? end, String replacement", stringReplaceRange},
    {"stringCompareTo", "String text, String other", stringCompareTo},
    {"intCompareTo", "int value, num other", intCompareTo},
    {"isString", "dynamic value", isString},
    {"isInt", "dynamic value", isInt},
    {"isDouble", "dynamic value", isDouble},
    {"isMap", "dynamic value", isMap},
    {"isList", "dynamic value", isList},
    {"isBool", "dynamic value", isBool},
    {"toString", "dynamic value, [int fractionDigits = 2]", toStringRoutine},
    {"toInt", "dynamic value", toIntRoutine},
    {"toDouble", "dynamic value", toDoubleRoutine},
    {"color", "int argb", color},
    {"getRandomNum", "[int? max = 1000, int? digits = null]", getRandomNum},
    {"hmacSHA1AndBase64", "String key, String message", hmacSHA1AndBase64},
    {"hmacSHA256AndBase64", "String key, String message", hmacSHA256AndBase64},
    {"base64Encode", "String text", base64Encode},
    {"base64Decode", "String text", base64Decode},
    {"jsonEncode", "dynamic value", jsonEncodeRoutine},
    {"jsonDecode", "String text", jsonDecodeRoutine},
    {"stringRegExpHasMatch",
     "String pattern, String text, [bool multiLine = false, bool caseSensitive = true, bool unicode = false, "
     "bool dotAll = false]",
     stringRegExpHasMatch},
    {"md5", "String text", md5},
    {"fileSizeFormat", "int bytes", fileSizeFormat},
    {"moneyToInt", "String? text", moneyToInt},
    {"moneyToStr", "int? cents, [bool thousands = false, bool currencySign = false]", moneyToStr},
};

} // namespace

// The span views the constant table itself, which lives as long as the program, so callers may
// keep it.
std::span<const RoutineDef> textRoutines() {
    return kRoutines;
}

} // namespace script
