#pragma once
// JSON text to and from Value. Keys keep their order; 12 reads as an int, 12.0 and 1e3 as doubles; integers beyond
// 64 bits read as doubles. Encoding writes doubles as the script language prints them (whole ones keep ".0") and
// refuses NaN, infinities, functions, non-string keys and cycles.
#include "base/Value.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <stdexcept>

namespace base {

class JsonError : public std::runtime_error {
public:
    // line and column are 1-based positions of a decode error, 0 for encode errors.
    JsonError(const QString& message, int line = 0, int column = 0);
    const QString& message() const noexcept { return message_; }
    int line() const noexcept { return line_; }
    int column() const noexcept { return column_; }

private:
    QString message_;
    int line_;
    int column_;
};

// Nesting deeper than this is refused while decoding and encoding.
inline constexpr int kJsonMaxDepth = 512;

// The byte offset where JSON text first nests deeper than `maxDepth` (brackets inside strings do not count), or
// the text's size when it never does. Reads the text only, so it serves before any parser runs.
std::size_t jsonDepthOverflowOffset(QByteArrayView text, int maxDepth = kJsonMaxDepth);

// Throws JsonError.
Value jsonDecode(QByteArrayView utf8);
Value jsonDecode(QStringView text);

struct JsonEncodeOptions {
    // Spaces per level; negative writes compact text.
    int indent = -1;
};
// Throws JsonError.
QByteArray jsonEncodeUtf8(const Value& v, JsonEncodeOptions options = {});
QString jsonEncode(const Value& v, JsonEncodeOptions options = {});

// Result of the calls that never throw: on success data is the decoded value (or the encoded text), else data is
// null and error says why.
struct JsonResult {
    bool success = false;
    Value data;
    QString error;
};
// Decodes the text after trimming white space at both ends.
JsonResult jsonDecodeTry(QStringView text);
JsonResult jsonDecodeTry(QByteArrayView utf8);
JsonResult jsonEncodeTry(const Value& v, JsonEncodeOptions options = {});

} // namespace base
