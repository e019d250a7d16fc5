#pragma once
// Regular expressions in the script language's syntax, which is ECMAScript's: the engine is the RegExp of Qt's
// JavaScript engine, so escapes, classes, anchors, back references and Unicode mode behave as scripts expect.
#include <QtCore/QString>

namespace script {

struct RegExpFlags {
    bool multiLine = false;
    bool caseSensitive = true;
    bool unicode = false;
    bool dotAll = false;
};

// Whether the pattern matches anywhere in the text; an invalid pattern throws HostCallError.
bool regExpHasMatch(const QString& pattern, const QString& text, RegExpFlags flags);

} // namespace script
