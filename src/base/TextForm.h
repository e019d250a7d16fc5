#pragma once
// Text forms of values and number parsing, by the script language's rules.
#include "base/Value.h"

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <cstdint>
#include <optional>

namespace base {

// 1, 1.0, 0.1, 1e+21, 1e-7, NaN, Infinity, true, null, [1, 2], {a: 1, b: [x]}; strings as they are.
QString textForm(const Value& v);
// Appends the text form to out.
void appendTextForm(QString& out, const Value& v);

// Shortest digits that read back to the same double; decimal between 1e-6 and 1e21, exponent form outside;
// whole numbers keep ".0".
QString doubleToString(double d);
// Fixed notation with `digits` (0 to 20) fraction digits, as the script language's toStringAsFixed: the double's
// exact value rounded, ties away from zero (2.5 gives 3, 0.125 gives 0.13); from 1e21 on, and for NaN and the
// infinities, doubleToString.
QString doubleToFixed(double d, int digits);
// A byte count in KB below 1 MiB, in MB below 1 GiB, in GB below 1 TiB, with two decimals; "文件超过1TB" above.
QString fileSizeText(std::int64_t bytes);
// Appends the same text as Latin-1 bytes.
void appendDouble(std::string& out, double d);
// Writes it at out, which has room for kDoubleTextMax bytes; returns the end.
inline constexpr std::size_t kDoubleTextMax = 32;
char* writeDouble(char* out, double d);

// White space as the script language trims it (String.trim, int.parse, double.parse): the Unicode spaces and line
// breaks, and the byte-order mark U+FEFF that a text saved by a Windows editor begins with.
bool isScriptSpace(char16_t c) noexcept;
// The text without such white space at either end.
QStringView trimScriptSpace(QStringView text) noexcept;

// Decimal integer with an optional sign, or hexadecimal after "0x"; blanks at both ends ignored. Out-of-range
// decimals give nothing; hexadecimal up to 64 bits wraps into the signed range.
std::optional<std::int64_t> intTryParse(QStringView text);
// Decimal number with optional sign, fraction and exponent, or NaN / Infinity; blanks at both ends ignored.
std::optional<double> doubleTryParse(QStringView text);
// An int when the text is an integer, else a double, else null.
Value numTryParse(QStringView text);

} // namespace base
