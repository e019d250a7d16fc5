#include "norm/SecretMask.h"

#include "base/TextForm.h"
#include "platform/Settings.h"

#include <QtCore/QRegularExpression>

namespace secretMask {

namespace {

// Key names that hold secrets wherever they appear.
const char kSecretWords[] = "password|passwd|pwd|secret|token|authorization|credential";

bool isSecretKey(QStringView key) {
    static const QRegularExpression words(QString::fromLatin1(kSecretWords), QRegularExpression::CaseInsensitiveOption);
    return key.compare(u"code", Qt::CaseInsensitive) == 0 || words.match(key).hasMatch();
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

} // namespace

bool isSecretEntry(QStringView key, const base::Value& value) {
    if (!isSecretKey(key)) return false;
    return !(key.compare(u"code", Qt::CaseInsensitive) == 0 && value.isInt());
}

base::Value maskValue(const base::Value& value) {
    return maskValueAt(value, 0);
}

QString maskText(QString text) {
    const QString words =
        QStringLiteral("[A-Za-z_]*(?:") + QString::fromLatin1(kSecretWords) + QStringLiteral(")[A-Za-z_]*");
    // A quoted value in either quote, as JSON, a script's source and the text forms of its maps write it.
    const QString quoted = QStringLiteral("\"(?:[^\"\\\\]|\\\\.)*\"|'(?:[^'\\\\]|\\\\.)*'");
    // key=value in query and form text.
    static const QRegularExpression pair(QStringLiteral("(^|[?&\\s;])(code|") + words + QStringLiteral(")=([^&\\s;]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    // "key": value and 'key': value in JSON text and source; an integer "code" is a result code and stays.
    static const QRegularExpression json(QStringLiteral("((?:\"(?:") + words + QStringLiteral(")\"|'(?:") + words +
                                             QStringLiteral(")')\\s*:\\s*)(") + quoted +
                                             QStringLiteral("|[^,}\\]\\s]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression jsonCode(QStringLiteral("((?:\"code\"|'code')\\s*:\\s*)(") + quoted +
                                                 QStringLiteral(")"),
                                             QRegularExpression::CaseInsensitiveOption);
    // key: value in text forms of maps and named arguments, where a "code" cannot be told from a result code.
    static const QRegularExpression form(QStringLiteral("([{,(]\\s*)(") + words + QStringLiteral("): ([^,})\\]]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    // An HTTP authorization header as written in a message, and a bearer token anywhere.
    static const QRegularExpression header(QStringLiteral("\\b((?:proxy-)?authorization\\s*[:=]\\s*)[^\\r\\n\"',}]+"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bearer(QStringLiteral("\\b(bearer)\\s+[A-Za-z0-9._~+/=-]+"),
                                           QRegularExpression::CaseInsensitiveOption);
    text.replace(pair, QStringLiteral("\\1\\2=***"));
    text.replace(json, QStringLiteral("\\1\"***\""));
    text.replace(jsonCode, QStringLiteral("\\1\"***\""));
    text.replace(form, QStringLiteral("\\1\\2: ***"));
    text.replace(header, QStringLiteral("\\1***"));
    text.replace(bearer, QStringLiteral("\\1 ***"));
    return platform::settings().maskSecrets(std::move(text));
}

} // namespace secretMask
