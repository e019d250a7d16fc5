#include "platform/Settings.h"

#include "platform/Installed.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>

#include <nlohmann/json.hpp>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace platform {
namespace {

// The local platform stand-in; every address defaults to it so a fresh checkout talks to nothing outside.
constexpr auto kStandIn = "http://127.0.0.1:8848";

// `secret` makes describe and maskSecrets hide the value.
struct Default {
    const char* key;
    QString value;
    bool secret = false;
};

const std::vector<Default>& defaults() {
    static const std::vector<Default> table = [] {
        const QString standIn = QString::fromLatin1(kStandIn);
        // The stand-in answers the platform's API under /api.
        const QString standInApi = standIn + u"/api"_s;
        return std::vector<Default>{
            {keys::apiProduction, standInApi},
            {keys::apiTest, standInApi},
            {keys::apiLocal, standInApi},
            {keys::accountProduction, standInApi},
            {keys::accountTest, standInApi},
            {keys::accountVersion, u"v1"_s},
            {keys::merchantProduction, standInApi},
            {keys::merchantTest, standInApi},
            {keys::agencyProduction, standInApi},
            {keys::agencyTest, standInApi},
            {keys::agencyLocal, standInApi},
            {keys::bucketBaseUrl, standIn + u'/'},
            {keys::bucketAppFolder, u"TqCPEAPP"_s},
            // The stand-in's own key pair (24 and 30 letters and digits); real deployments set theirs.
            {keys::ossAccessKeyId, u"LOCALSTANDINACCESSKEY024"_s, true},
            {keys::ossAccessKeySecret, u"localStandInAccessKeySecret030"_s, true},
            {keys::updateBaseUrl, standIn + u"/update/"_s},
            {keys::hostAppId, u"10000000001"_s},
            {keys::engineAppId, u"10000000002"_s},
            {keys::engineAccountAppId, u"10000000004"_s},
            {keys::overviewAppId, u"10000000003"_s},
            {keys::wechatAppId, QString()},
            // The exchange of a WeChat code runs only on phones; the desktop keeps no secret unless one is set.
            {keys::wechatSecret, QString(), true},
            {keys::wechatUniversalLink, standIn + u"/wechat/ios/"_s},
            {keys::wechatApiHost, standIn},
            {keys::docsHost, u"docs.localhost"_s},
            {keys::platformDomain, u"127.0.0.1"_s},
            {keys::complaintPhone, u"400-000-0000"_s},
            {keys::dataFolder, QString()},
            {keys::httpMaxBodyBytes, u"67108864"_s},
            {keys::scriptRunLimitMs, u"5000"_s},
            {keys::scriptMemoryLimitMb, u"384"_s},
            {keys::scriptKeptMemoryLimitMb, u"768"_s},
            {keys::developerMenu, u"false"_s},
        };
    }();
    return table;
}

// Null means the key is unknown. The pointer stays valid because it points into the static table,
// which does not change once built.
const Default* findDefault(const QString& key) {
    for (const auto& d : defaults())
        if (key == QLatin1String(d.key)) return &d;
    return nullptr;
}

QString trimmedSlash(QString s) {
    while (s.endsWith(u'/'))
        s.chop(1);
    return s;
}

// Whole numbers and booleans are accepted as well as text: 5000 becomes "5000" and true becomes
// "true". Fractions, null, arrays and objects give nothing, which load reports as a problem.
std::optional<QString> scalarText(const nlohmann::json& v) {
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    if (v.is_number_integer()) return QString::number(v.get<long long>());
    if (v.is_boolean()) return v.get<bool>() ? u"true"_s : u"false"_s;
    return std::nullopt;
}

} // namespace

// Gives every known key an entry, which value, describe and maskSecrets count on when they look
// one up.
Settings::Settings() {
    for (const auto& d : defaults())
        entries_.insert(QLatin1String(d.key), {d.value, u"default"_s});
}

const QStringList& Settings::knownKeys() {
    static const QStringList list = [] {
        QStringList out;
        for (const auto& d : defaults())
            out << QLatin1String(d.key);
        return out;
    }();
    return list;
}

bool Settings::isSecret(const QString& key) {
    const Default* d = findDefault(key);
    return d && d->secret;
}

QString Settings::environmentName(const QString& key) {
    QString name = u"VARN_"_s + key.toUpper();
    name.replace(u'.', u'_');
    return name;
}

// A variable that is set but empty counts as not given.
QString Settings::defaultFile() {
    const QString fromEnv = qEnvironmentVariable("VARN_SETTINGS_FILE");
    if (!fromEnv.isEmpty()) return fromEnv;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + u"/settings.json"_s;
}

Settings Settings::load(const QString& file, const Environment& environment) {
    Settings s;
    QFile f(file);
    if (!file.isEmpty() && f.exists()) {
        if (!f.open(QIODevice::ReadOnly)) {
            s.loadError_ = u"settings file %1 cannot be read: %2"_s.arg(file, f.errorString());
        } else {
            const QByteArray bytes = f.readAll();
            // The last argument turns exceptions off, so malformed text comes back as a discarded
            // value that the next line tests.
            const auto doc = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
            if (doc.is_discarded() || !doc.is_object()) {
                s.loadError_ = u"settings file %1 is not a JSON object; defaults are used"_s.arg(file);
            } else {
                // Faulty keys are collected and skipped one by one; the good keys of the same file
                // still apply, and loadError names all the skipped ones together.
                QStringList problems;
                for (const auto& [k, v] : doc.items()) {
                    const QString key = QString::fromStdString(k);
                    const auto text = scalarText(v);
                    if (!findDefault(key))
                        problems << u"unknown key \"%1\""_s.arg(key);
                    else if (!text)
                        problems << u"key \"%1\" needs a text value"_s.arg(key);
                    else
                        s.entries_[key] = {*text, file};
                }
                if (!problems.isEmpty())
                    s.loadError_ = u"settings file %1: %2 (ignored)"_s.arg(file, problems.join(u", "_s));
            }
        }
    }
    if (environment) {
        for (const QString& key : knownKeys()) {
            const QString name = environmentName(key);
            const QString v = environment(name);
            // A null string means the variable is not set. A set but empty one is not null and
            // overrides the file with an empty value.
            if (!v.isNull()) s.entries_[key] = {v, name};
        }
    }
    // A stand-in on another port is named by the API address of local development alone: the stand-in's other
    // addresses (its bucket with the applications and the icons, its update folder, the account hosts) are on the
    // same server, and those left at their defaults go there with it.
    const Entry local = s.entries_.value(QLatin1String(keys::apiLocal));
    const QUrl url(local.value);
    // Nothing moves unless `api.local` was given by the file or the environment and is a web
    // address with a host.
    if (local.source == u"default"_s || !url.isValid() || !url.scheme().startsWith(u"http"_s) || url.host().isEmpty())
        return s;
    const QString origin = url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                                        QUrl::RemoveUserInfo | QUrl::StripTrailingSlash)
                               .toString();
    const QString standIn = QString::fromLatin1(kStandIn);
    if (origin == standIn) return s;
    for (const auto& d : defaults()) {
        auto it = s.entries_.find(QLatin1String(d.key));
        if (it == s.entries_.end() || it->source != u"default"_s || !d.value.startsWith(standIn)) continue;
        *it = {origin + d.value.mid(standIn.size()), local.source};
    }
    return s;
}

Settings Settings::loadDefault() {
    return load(defaultFile(), [](const QString& name) -> QString {
        const QByteArray n = name.toLatin1();
        // The null string tells load that the variable is absent, so the value from the file or
        // the default stays.
        if (!qEnvironmentVariableIsSet(n.constData())) return QString();
        return qEnvironmentVariable(n.constData(), u""_s);
    });
}

// An unknown key stops a build with assertions on and reads as a null string in other builds.
QString Settings::value(const QString& key) const {
    const auto it = entries_.constFind(key);
    Q_ASSERT_X(it != entries_.constEnd(), "Settings::value", "unknown settings key");
    return it == entries_.constEnd() ? QString() : it->value;
}

bool Settings::set(const QString& key, const QString& value) {
    if (!findDefault(key)) return false;
    entries_[key] = {value, u"set"_s};
    return true;
}

QString Settings::source(const QString& key) const {
    return entries_.value(key).source;
}

QString Settings::apiHost(int devMode) const {
    const char* key = devMode == 1 ? keys::apiTest : devMode == 2 ? keys::apiLocal : keys::apiProduction;
    return trimmedSlash(value(QLatin1String(key)));
}

QString Settings::accountHost(bool test) const {
    return trimmedSlash(value(QLatin1String(test ? keys::accountTest : keys::accountProduction)));
}

QString Settings::merchantHost(bool test) const {
    return trimmedSlash(value(QLatin1String(test ? keys::merchantTest : keys::merchantProduction)));
}

QString Settings::agencyHost(int level) const {
    const char* key = level == 1 ? keys::agencyTest : level == 2 ? keys::agencyLocal : keys::agencyProduction;
    return trimmedSlash(value(QLatin1String(key)));
}

// Equal addresses are not merged; with the defaults all ten entries are the same.
QStringList Settings::platformHosts() const {
    return {apiHost(0),          apiHost(1),         apiHost(2),    accountHost(false), accountHost(true),
            merchantHost(false), merchantHost(true), agencyHost(0), agencyHost(1),      agencyHost(2)};
}

QString Settings::dataFolder() const {
    const QString configured = value(QLatin1String(keys::dataFolder));
    // A configured folder is used as it is, only tidied; "/boxes" is added to the standard
    // location alone.
    if (!configured.isEmpty()) return QDir::cleanPath(configured);
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/boxes"_s;
}

QString Settings::describe() const {
    QStringList lines;
    for (const QString& key : knownKeys()) {
        const Entry& e = entries_[key];
        // An empty secret is shown as empty, so the listing still tells whether one is set.
        const QString shown = isSecret(key) && !e.value.isEmpty() ? u"***"_s : e.value;
        lines << u"%1 = %2 (%3)"_s.arg(key, shown, e.source);
    }
    return lines.join(u'\n');
}

QString Settings::maskSecrets(QString text) const {
    for (const QString& key : knownKeys()) {
        if (!isSecret(key)) continue;
        const QString& v = entries_[key].value;
        // The test for empty is needed because QString::replace with an empty search text would
        // insert the mask around every character.
        if (!v.isEmpty()) text.replace(v, u"***"_s);
    }
    return text;
}

const Settings& settings() {
    return Installed<Settings>::get(&Settings::loadDefault);
}

void installSettings(Settings settings) {
    Installed<Settings>::install(std::move(settings));
}

} // namespace platform
