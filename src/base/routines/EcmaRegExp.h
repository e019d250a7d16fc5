#pragma once
// Regular expressions in the script language's syntax, which is ECMAScript's, whole: lookahead and lookbehind,
// named groups, back references, property escapes and case folding in Unicode mode, the dot-all flag, and the
// web-compatible forms outside Unicode mode. Our own backtracking engine over ICU's character data; no engine that
// Debian packages has that syntax (Qt's JavaScript engine lacks lookbehind, PCRE2 and ICU are other dialects).
#include <QtCore/QString>

namespace script {

struct RegExpFlags {
    bool multiLine = false;
    bool caseSensitive = true;
    bool unicode = false;
    bool dotAll = false;
};

// Whether the pattern matches anywhere in the text; an invalid pattern, or a match that takes too many steps,
// throws HostCallError.
bool regExpHasMatch(const QString& pattern, const QString& text, RegExpFlags flags);

} // namespace script
