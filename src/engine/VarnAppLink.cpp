/*
 * Turns the text of a varn link into an application id, an environment, a route and query
 * arguments. Parsing comes first and yields nothing for a link it refuses. From a parsed link come
 * the key of the run cache and, through the bucket setting, the document's download address.
 */
#include "engine/VarnAppLink.h"

#include "engine/VarnInit.h"
#include "platform/Settings.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

using namespace Qt::Literals::StringLiterals;

QString varnAppEnvName(VarnAppEnv env) {
    switch (env) {
    case VarnAppEnv::PROD:
        return u"PROD"_s;
    case VarnAppEnv::UAT:
        return u"UAT"_s;
    case VarnAppEnv::DEV:
        return u"DEV"_s;
    }
    return {};
}

namespace {

// The host as written: the URI parser lower-cases it, and application ids keep their letter case.
QString writtenHost(const QString& link) {
    const qsizetype start = link.indexOf(u"://"_s);
    if (start < 0) return {};
    QString authority = link.mid(start + 3);
    const qsizetype end = authority.indexOf(QRegularExpression(u"[/?#]"_s));
    if (end >= 0) authority.truncate(end);
    const qsizetype at = authority.lastIndexOf(u'@');
    // The user part goes before the port is looked for, because it may hold a colon itself.
    if (at >= 0) authority.remove(0, at + 1);
    const qsizetype colon = authority.indexOf(u':');
    if (colon >= 0) authority.truncate(colon);
    return authority;
}

} // namespace

std::optional<VarnAppLink> VarnAppLink::parse(const QString& link) {
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"varn"_s) return std::nullopt;
    QStringList parts = writtenHost(link).split(u'.');
    if (parts.size() >= 3) return std::nullopt;
    // A host without a dot means production: "MyApp" reads as "MyApp.prod", while "MyApp.UAT"
    // gives the id "MyApp" and the test environment.
    if (parts.size() == 1) parts << u"prod"_s;
    for (const QString& part : parts)
        if (part.trimmed().isEmpty()) return std::nullopt;
    const QString env = parts[1].toLower();
    VarnAppLink out;
    if (env == u"prod"_s)
        out.env = VarnAppEnv::PROD;
    else if (env == u"uat"_s)
        out.env = VarnAppEnv::UAT;
    else if (env == u"dev"_s)
        out.env = VarnAppEnv::DEV;
    else
        return std::nullopt;
    out.appId = parts[0];
    out.initialRoute = url.path(QUrl::FullyDecoded);
    if (url.hasQuery()) {
        base::Value params = getUrlParams(link);
        // A bare "?" yields an empty map, so arguments stays null as it does without a query.
        if (params.isMap() && !params.asMap()->isEmpty()) out.arguments = params;
    }
    return out;
}

QString VarnAppLink::cacheKey() const {
    return appId + u'_' + varnAppEnvName(env);
}

QString appShellGetAppDownUrl(const QString& appId, VarnAppEnv env) {
    const QString base = platform::settings().value(QString::fromLatin1(platform::keys::bucketBaseUrl));
    switch (env) {
    case VarnAppEnv::PROD:
        return base + u"TqCPEAPP/"_s + appId;
    case VarnAppEnv::UAT:
        return base + u"TqCPEAPPDESGIN/"_s + appId;
    case VarnAppEnv::DEV:
        return {};
    }
    return {};
}
