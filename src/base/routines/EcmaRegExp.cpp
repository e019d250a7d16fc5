#include "base/routines/EcmaRegExp.h"

#include "base/routines/HostCall.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QThread>
#include <QtQml/QJSEngine>
#include <QtQml/QJSValue>

#include <unicode/uniset.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <string>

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

// The engine lives on the thread that runs scripts until the application goes; then the function goes, before
// its engine, so that nothing of the engine's heap is left at exit.
thread_local QJSEngine* tEngine = nullptr;
thread_local QJSValue* tMatcher = nullptr;

void dropMatcher() {
    delete tMatcher;
    tMatcher = nullptr;
    delete tEngine;
    tEngine = nullptr;
}

QJSValue& matcher() {
    if (!tMatcher) {
        tEngine = new QJSEngine;
        tMatcher = new QJSValue(tEngine->evaluate(QString::fromLatin1(kMatcher)));
        const QCoreApplication* app = QCoreApplication::instance();
        if (app && app->thread() == QThread::currentThread()) qAddPostRoutine(dropMatcher);
    }
    return *tMatcher;
}

// Copies a pattern, walking its escapes and classes: `escape` may write its own form of the escape at i (moving i
// to its last character), `plain` its own form of a character outside classes; either says whether it did.
template <typename Escape, typename Plain> QString rewrite(const QString& pattern, Escape escape, Plain plain) {
    QString out;
    out.reserve(pattern.size());
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'\\' && i + 1 < pattern.size()) {
            if (!escape(out, i, inClass)) {
                out += c;
                out += pattern[++i];
            }
            continue;
        }
        if (inClass) {
            if (c == u']') inClass = false;
        } else if (c == u'[') {
            inClass = true;
        } else if (plain(out, c)) {
            continue;
        }
        out += c;
    }
    return out;
}

// This engine has no dot-all flag: outside classes, a dot becomes the class of every character.
QString dotMatchesAll(const QString& pattern) {
    return rewrite(
        pattern, [](QString&, qsizetype&, bool) { return false; },
        [](QString& out, QChar c) {
            if (c != u'.') return false;
            out += QStringLiteral("[^]");
            return true;
        });
}

[[noreturn]] void invalid(const QString& why, const QString& pattern) {
    failCall(QStringLiteral("FormatException: %1\n%2").arg(why, pattern));
}

// The code points that ICU gives a property (a general category, a script, a binary property), as the inside of
// a class in Unicode mode; the complement for \P.
QString propertyRanges(const QString& name, bool complement, const QString& pattern) {
    const bool wellFormed = !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
               c == u'=';
    });
    if (!wellFormed) invalid(QStringLiteral("Invalid property name"), pattern);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeSet set(icu::UnicodeString::fromUTF8("[\\p{" + name.toStdString() + "}]"), status);
    if (U_FAILURE(status)) invalid(QStringLiteral("Invalid property name"), pattern);
    if (complement) set.complement();
    QString out;
    const auto point = [&out](UChar32 c) { out += QStringLiteral("\\u{%1}").arg(static_cast<uint>(c), 0, 16); };
    for (int32_t r = 0; r < set.getRangeCount(); ++r) {
        point(set.getRangeStart(r));
        if (set.getRangeEnd(r) == set.getRangeStart(r)) continue;
        out += u'-';
        point(set.getRangeEnd(r));
    }
    return out;
}

// This engine has no property escapes: in Unicode mode \p{…} and \P{…} become classes of the code points.
QString withPropertyClasses(const QString& pattern) {
    const auto escape = [&pattern](QString& out, qsizetype& i, bool inClass) {
        const QChar kind = pattern[i + 1];
        if ((kind != u'p' && kind != u'P') || i + 2 >= pattern.size() || pattern[i + 2] != u'{') return false;
        const qsizetype close = pattern.indexOf(u'}', i + 3);
        if (close < 0) invalid(QStringLiteral("Invalid property name"), pattern);
        const QString ranges = propertyRanges(pattern.mid(i + 3, close - i - 3), kind == u'P', pattern);
        if (!inClass) out += u'[';
        out += ranges;
        if (!inClass) out += u']';
        i = close;
        return true;
    };
    return rewrite(pattern, escape, [](QString&, QChar) { return false; });
}

// The pattern that the engine is given: property escapes translated, a bounded number of them kept.
QString enginePattern(const QString& pattern, RegExpFlags flags) {
    QString p = pattern;
    if (flags.unicode && (p.contains(u"\\p{") || p.contains(u"\\P{"))) {
        thread_local QHash<QString, QString> translated;
        auto it = translated.constFind(p);
        if (it == translated.constEnd()) {
            if (translated.size() >= 64) translated.clear();
            it = translated.insert(p, withPropertyClasses(p));
        }
        p = *it;
    }
    return flags.dotAll ? dotMatchesAll(p) : p;
}

} // namespace

bool regExpHasMatch(const QString& pattern, const QString& text, RegExpFlags flags) {
    QString letters;
    if (flags.multiLine) letters += u'm';
    if (!flags.caseSensitive) letters += u'i';
    if (flags.unicode) letters += u'u';
    const QJSValue result =
        matcher().call({QJSValue(enginePattern(pattern, flags)), QJSValue(letters), QJSValue(text)});
    if (result.isBool()) return result.toBool();
    failCall(QStringLiteral("FormatException: %1\n%2").arg(result.toString(), pattern));
}

} // namespace script
