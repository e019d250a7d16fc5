#include "norm/SecretMask.h"

#include "base/TextForm.h"
#include "platform/Settings.h"

#include <QtCore/QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace secretMask {

namespace {

// A key holds a secret when it contains one of these words: tokens, keys and passwords as teams name them, and the
// headers that carry a session.
const char kSecretWords[] = "password|passwd|pwd|secret|token|authori[sz]ation|credential|cookie|sess(?:ion)?[_-]?id|"
                            "api[_-]?key";
const char16_t kChineseWords[] = u"密码|口令|令牌";

bool isSecretKey(QStringView key) {
    static const QRegularExpression words(QString::fromLatin1(kSecretWords) + u'|' + QString::fromUtf16(kChineseWords),
                                          QRegularExpression::CaseInsensitiveOption);
    return key.compare(u"code", Qt::CaseInsensitive) == 0 || words.match(key.toString()).hasMatch();
}

// Headers whose value runs to the end of the line, parts separated by ";" included.
bool isHeaderKey(QStringView key) {
    static const QRegularExpression header(u"^(?:set-)?cookie$|authori[sz]ation$"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    return header.match(key.toString()).hasMatch();
}

base::Value maskValueAt(const base::Value& value, int depth) {
    constexpr int kMaxDepth = 64;
    if (value.isString()) return maskText(value.toString());
    if (!value.isMap() && !value.isList()) return value;
    if (depth >= kMaxDepth) return maskText(base::textForm(value));
    if (const auto* list = value.asList()) {
        std::vector<base::Value> items;
        items.reserve(static_cast<std::size_t>(list->size()));
        for (const auto& item : *list)
            items.push_back(maskValueAt(item, depth + 1));
        return base::Value::list(std::move(items));
    }
    auto out = base::Value::map();
    for (const auto& entry : *value.asMap()) {
        const bool secret = entry.key.isString() && isSecretEntry(entry.key.toString(), entry.value);
        out.asMap()->insert(entry.key, secret ? base::Value(kMask) : maskValueAt(entry.value, depth + 1));
    }
    return out;
}

// The end of a quoted value that starts at `from`, its closing quote included; the line's end when it is not closed.
qsizetype quotedEnd(QStringView text, qsizetype from) {
    const QChar quote = text[from];
    for (qsizetype i = from + 1; i < text.size(); ++i) {
        if (text[i] == u'\\') {
            ++i;
        } else if (text[i] == quote) {
            return i + 1;
        } else if (text[i] == u'\n' || text[i] == u'\r') {
            return i;
        }
    }
    return text.size();
}

// The end of a bare value. After "=" (query, form and cookie text, where spaces are escaped) it ends at a space;
// after ":" (text forms of maps, named arguments, headers) it runs on to the next separator, spaces included;
// a header's value runs to the end of its line.
qsizetype bareEnd(QStringView text, qsizetype from, bool afterEquals, bool header) {
    static const QString always = u"\r\n\"',})]，；。）】」"_s;
    qsizetype i = from;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (always.contains(c)) break;
        if (!header && c == u';') break;
        if (afterEquals && !header && (c.isSpace() || c == u'&' || c == u'(' || c == u'<' || c == u'>')) break;
    }
    // A value written before more text ends at its last visible character.
    while (i > from && text[i - 1].isSpace())
        --i;
    return i;
}

// key: value, key = value and key=value of secret keys, the key bare or quoted, the value bare or quoted.
QString maskPairs(const QString& text) {
    // A key runs to its last character and no further back: a long word is read once.
    static const QString key = u"[\\w.-]*?(?:"_s + QString::fromLatin1(kSecretWords) + u")[\\w.-]*+|code"_s;
    static const QRegularExpression pair(u"(?:([\"'])("_s + key + u")\\1|(?<![\\w.-])("_s + key + u")|("_s +
                                             QString::fromUtf16(kChineseWords) + u"))\\s*([:=：＝])[ \\t]*"_s,
                                         QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype copied = 0;
    qsizetype at = 0;
    for (;;) {
        const QRegularExpressionMatch m = pair.match(text, at);
        if (!m.hasMatch()) break;
        at = m.capturedEnd();
        const bool quotedKey = m.capturedLength(2) > 0;
        const QString name = quotedKey ? m.captured(2) : m.capturedLength(3) > 0 ? m.captured(3) : m.captured(4);
        const QChar separator = m.captured(5)[0];
        const bool afterEquals = separator == u'=' || separator == u'＝';
        const qsizetype from = m.capturedEnd();
        // A comparison (token == x) or an address (secret://) names no value.
        if (from < text.size() && afterEquals && text[from] == u'=') continue;
        if (!afterEquals && QStringView(text).mid(from).startsWith(u"//")) continue;
        const bool quotedValue = from < text.size() && (text[from] == u'"' || text[from] == u'\'');
        // A bare code after ":" is a result code; a verification code is sent as code=... or "code": "...".
        if (name.compare(u"code", Qt::CaseInsensitive) == 0 && !afterEquals && !(quotedKey && quotedValue)) continue;
        const qsizetype end =
            quotedValue ? quotedEnd(text, from) : bareEnd(text, from, afterEquals, !quotedKey && isHeaderKey(name));
        if (end <= from) continue;
        out += QStringView(text).mid(copied, from - copied);
        out += quotedKey ? u"\"***\""_s : QString::fromUtf16(kMask);
        copied = end;
        at = end;
    }
    if (copied == 0) return text;
    out += QStringView(text).mid(copied);
    return out;
}

// scheme://user:password@host keeps the user name; scheme://token@host keeps nothing of it.
QString maskUserInfo(QString text) {
    static const QRegularExpression userInfo(u"\\b([A-Za-z][A-Za-z0-9+.-]*://)([^\\s/?#@\"'<>]+)@"_s);
    QString out;
    qsizetype copied = 0;
    auto it = userInfo.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString info = m.captured(2);
        const qsizetype colon = info.indexOf(u':');
        out += QStringView(text).mid(copied, m.capturedStart(2) - copied);
        out += colon < 0 ? QString::fromUtf16(kMask) : info.left(colon + 1) + QString::fromUtf16(kMask);
        out += u'@';
        copied = m.capturedEnd();
    }
    if (copied == 0) return text;
    out += QStringView(text).mid(copied);
    return out;
}

} // namespace

bool isSecretEntry(QStringView key, const base::Value& value) {
    if (!isSecretKey(key)) return false;
    return !(key.compare(u"code", Qt::CaseInsensitive) == 0 && value.isInt());
}

base::Value maskValue(const base::Value& value) {
    return maskValueAt(value, 0);
}

QString maskText(QString text) {
    static const QRegularExpression bearer(u"\\b(bearer)\\s+[A-Za-z0-9._~+/=-]+"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    text = maskPairs(text);
    text.replace(bearer, u"\\1 ***"_s);
    text = maskUserInfo(std::move(text));
    return platform::settings().maskSecrets(std::move(text));
}

} // namespace secretMask
