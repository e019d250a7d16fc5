/*
 * Derives organisation-dependent values: the kind of the signed-in organisation, the query that
 * identifies its stored settings, and addresses for the current development mode. Organisation and
 * mode are read again on each call, so results follow a change of either.
 */
#include "host/services/Manage.h"

#include "engine/TqConfig.h"
#include "engine/VarnSetting.h"
#include "host/HostEnv.h"
#include "platform/Settings.h"

using namespace Qt::Literals::StringLiterals;

const EManageType& EManageType::of(Value v) {
    // Rows must stay in the order of the Value enumerators, since of() uses the enumerator as the
    // index.
    static const EManageType kinds[] = {
        {none, QString(), QString(), QString(), u"adminHome"_s},
        {merchant, u"merchant"_s, u"merchant"_s, u"商户"_s, u"merchantHome"_s},
        {agent, u"agent"_s, u"agent"_s, u"代理商"_s, u"agentHome"_s},
        {manage, u"admin"_s, u"admin"_s, u"管理端"_s, u"adminHome"_s},
    };
    return kinds[int(v)];
}

const EManageType& EManageType::fromKey(const std::optional<QString>& key) {
    if (key)
        for (Value v : {none, merchant, agent, manage})
            if (of(v).key == *key) return of(v);
    return of(none);
}

const EManageType& kManageType() {
    return EManageType::fromKey(TqConfig::organizationKey());
}

base::Value kManageQueryParams() {
    const auto& setting = VarnSetting::varnSetting();
    std::optional<QString> token = setting.getAccessToken ? setting.getAccessToken() : std::nullopt;
    const QString appId = platform::settings().value(QString::fromLatin1(platform::keys::hostAppId));
    const auto userId = TqConfig::organizationUserId();
    // With appId a1, a merchant (index 1) and user 7 this gives "a1-1-7"; without a user it ends
    // in "null".
    const QString storageKey =
        appId + u'-' + QString::number(kManageType().index()) + u'-' + (userId ? QString::number(*userId) : u"null"_s);
    return base::Value::map({{u"access_token"_s, token ? base::Value(*token) : base::Value()},
                             {u"appid"_s, appId},
                             {u"app_storage_key"_s, storageKey}});
}

QString apiHostForDevMode() {
    return platform::settings().apiHost(devMode());
}

QString getApi(const QString& path, const std::optional<QString>& host, const std::optional<QString>& router,
               const std::optional<QString>& version) {
    // Defaults replace only absent parts, so an empty string is kept; for host H and path list the
    // result is H/admin/v12/list.
    return host.value_or(apiHostForDevMode()) + u'/' + router.value_or(u"admin"_s) + u'/' + version.value_or(u"v12"_s) +
           u'/' + path;
}

namespace RouterEx {

QString dev(const QString& appIdOrLink) {
    // The suffix test makes a repeated call harmless: in mode 1 "shop" becomes "shop.uat" and then
    // stays so.
    if (devMode() != 1 || appIdOrLink.endsWith(u".uat"_s)) return appIdOrLink;
    return appIdOrLink + u".uat"_s;
}

QString host(const QString& label) {
    return devMode() == 1 ? label + u"cs"_s : label;
}

} // namespace RouterEx
