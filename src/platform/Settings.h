#pragma once
// The client's settings: addresses, application ids, keys and secrets, and the data folder. One settings file
// (JSON object of key to text) with environment variables over it; keys not given keep their defaults, which
// point at the local platform stand-in on 127.0.0.1.
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

namespace platform {

// Every key the client reads, so that a misspelt key fails loudly in tests instead of reading as empty.
namespace keys {
inline constexpr const char* apiProduction = "api.production";
inline constexpr const char* apiTest = "api.test";
inline constexpr const char* apiLocal = "api.local";
inline constexpr const char* accountProduction = "account.production";
inline constexpr const char* accountTest = "account.test";
inline constexpr const char* accountVersion = "account.version";
inline constexpr const char* merchantProduction = "merchant.production";
inline constexpr const char* merchantTest = "merchant.test";
inline constexpr const char* agencyProduction = "agency.production";
inline constexpr const char* agencyTest = "agency.test";
inline constexpr const char* agencyLocal = "agency.local";
inline constexpr const char* bucketBaseUrl = "bucket.baseUrl";
// The bucket folder that relative application paths lie in.
inline constexpr const char* bucketAppFolder = "bucket.appFolder";
inline constexpr const char* ossAccessKeyId = "oss.accessKeyId";
inline constexpr const char* ossAccessKeySecret = "oss.accessKeySecret";
inline constexpr const char* updateBaseUrl = "update.baseUrl";
inline constexpr const char* hostAppId = "host.appId";
inline constexpr const char* engineAppId = "engine.appId";
// The engine's application on the account service for codes, sign-up and storage credentials.
inline constexpr const char* engineAccountAppId = "engine.accountAppId";
inline constexpr const char* overviewAppId = "overview.appId";
inline constexpr const char* wechatAppId = "wechat.appId";
inline constexpr const char* wechatSecret = "wechat.secret";
inline constexpr const char* wechatUniversalLink = "wechat.universalLink";
inline constexpr const char* wechatApiHost = "wechat.apiHost";
inline constexpr const char* docsHost = "docs.host";
inline constexpr const char* platformDomain = "platform.domain";
// The telephone number the authorisation sheet names for complaints.
inline constexpr const char* complaintPhone = "platform.complaintPhone";
inline constexpr const char* dataFolder = "data.folder";
inline constexpr const char* httpMaxBodyBytes = "http.maxBodyBytes";
// How much processor time an application's scripts may compute without waiting for anything (milliseconds), how
// much memory one run may take (MiB), before it is stopped with a report, and how much an application may keep from
// run to run (MiB) before its scripts stop for good.
inline constexpr const char* scriptRunLimitMs = "script.runLimitMs";
inline constexpr const char* scriptMemoryLimitMb = "script.memoryLimitMb";
inline constexpr const char* scriptKeptMemoryLimitMb = "script.keptMemoryLimitMb";
// "true" lets the hidden gesture open the developer menu.
inline constexpr const char* developerMenu = "developer.menu";
} // namespace keys

class Settings {
public:
    using Environment = std::function<QString(const QString& name)>;

    // Defaults only.
    Settings();

    // Reads `file` (a missing file is not an error) and then the environment. A file that cannot be read or
    // parsed leaves the defaults in force and is described by loadError().
    static Settings load(const QString& file, const Environment& environment);
    // The file named by VARN_SETTINGS_FILE, else "settings.json" in the user's configuration folder, with the
    // process environment over it.
    static Settings loadDefault();
    static QString defaultFile();
    // The environment variable that overrides a key: "VARN_" + the key in upper case, '.' as '_'
    // ("bucket.baseUrl" is VARN_BUCKET_BASEURL).
    static QString environmentName(const QString& key);
    static const QStringList& knownKeys();
    static bool isSecret(const QString& key);

    QString value(const QString& key) const;
    // Changes one value for this run (tests, developer tools); unknown keys are refused.
    bool set(const QString& key, const QString& value);

    // Where each value came from: "default", the file's path or the variable's name.
    QString source(const QString& key) const;
    const QString& loadError() const { return loadError_; }

    // API base address by DEV_MODE: 1 test, 2 local test server, any other value production.
    QString apiHost(int devMode) const;
    QString accountHost(bool test) const;
    QString merchantHost(bool test) const;
    // 1 test, 2 local test server, any other level production.
    QString agencyHost(int level) const;
    // Every configured platform API host: API, account, merchant and agency, each variant.
    QStringList platformHosts() const;
    // The folder of the key-value boxes; the setting when given, else the application's data folder.
    QString dataFolder() const;

    // Every key with its value and source, one a line; secrets appear as "***". Safe to log.
    QString describe() const;
    // `text` with every non-empty secret value replaced by "***": for log lines that may carry one.
    QString maskSecrets(QString text) const;

private:
    struct Entry {
        QString value;
        QString source;
    };
    QHash<QString, Entry> entries_;
    QString loadError_;
};

// The settings of this run: loaded from the default file on first use; tests install their own.
const Settings& settings();
void installSettings(Settings settings);

} // namespace platform
