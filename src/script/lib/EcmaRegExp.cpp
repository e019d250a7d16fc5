#include "script/lib/EcmaRegExp.h"

#include "script/lib/HostCall.h"

#include <QtQml/QJSEngine>
#include <QtQml/QJSValue>

namespace script {

namespace {

// Compiled expressions are kept by flags and pattern, a bounded number of them; a failure comes back as a text.
constexpr const char* kMatcher = R"((function () {
    var compiled = new Map();
    return function (pattern, flags, text) {
        var key = flags + '/' + pattern;
        var re = compiled.get(key);
        if (re === undefined) {
            try {
                re = new RegExp(pattern, flags);
            } catch (e) {
                return String(e.message);
            }
            if (compiled.size >= 256) compiled.clear();
            compiled.set(key, re);
        }
        return re.test(text);
    };
})())";

// The engine lives on the thread that runs scripts, for the rest of the process: it is never destroyed, so no
// value of it outlives it at exit.
QJSValue& matcher() {
    thread_local QJSEngine* engine = new QJSEngine;
    thread_local QJSValue* function = new QJSValue(engine->evaluate(QString::fromLatin1(kMatcher)));
    return *function;
}

// This engine has no dot-all flag: outside classes, a dot becomes the class of every character.
QString dotMatchesAll(const QString& pattern) {
    QString out;
    out.reserve(pattern.size());
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'\\' && i + 1 < pattern.size()) {
            out += c;
            out += pattern[++i];
            continue;
        }
        if (inClass) {
            if (c == u']') inClass = false;
        } else if (c == u'[') {
            inClass = true;
        } else if (c == u'.') {
            out += QStringLiteral("[^]");
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace

bool regExpHasMatch(const QString& pattern, const QString& text, RegExpFlags flags) {
    QString letters;
    if (flags.multiLine) letters += u'm';
    if (!flags.caseSensitive) letters += u'i';
    if (flags.unicode) letters += u'u';
    const QJSValue result =
        matcher().call({QJSValue(flags.dotAll ? dotMatchesAll(pattern) : pattern), QJSValue(letters), QJSValue(text)});
    if (result.isBool()) return result.toBool();
    failCall(QStringLiteral("FormatException: %1\n%2").arg(result.toString(), pattern));
}

} // namespace script
