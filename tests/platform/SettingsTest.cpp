/*
 * Checks how a setting gets its value: a built-in default, replaced by the JSON file, replaced in
 * turn by an environment variable, with source() telling which one won. Further cases cover values
 * worked out from others, such as the API host for a development mode and the addresses that
 * follow the local API address. The rest cover files that can't be used, the masking of secrets
 * and the refusal of unknown keys. The environment is handed to load() as a lookup function, so
 * each case states its variables without changing those of the process.
 */
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

using namespace Qt::Literals::StringLiterals;
using platform::Settings;

namespace {

Settings::Environment envOf(QHash<QString, QString> vars) {
    // The lambda holds its own copy of the table, so it stays valid after envOf returns. A name
    // not in the table gives a null QString, standing for a variable that is not set.
    return [vars](const QString& name) { return vars.contains(name) ? vars.value(name) : QString(); };
}

QString writeFile(const QTemporaryDir& dir, const QByteArray& text) {
    const QString path = dir.filePath(u"settings.json"_s);
    // The file is closed, and so flushed, when f goes out of scope on return; load() then finds
    // the whole text. It lives as long as the caller's QTemporaryDir.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    return path;
}

} // namespace

TEST(Settings, EveryAddressDefaultsToTheLocalStandIn) {
    const Settings s;
    for (const QString& key : Settings::knownKeys()) {
        const QUrl url(s.value(key));
        // Keys such as ids and folders hold no address and are passed over. The prefix test takes
        // in https as well as http.
        if (url.scheme().startsWith(u"http"_s)) {
            EXPECT_EQ(url.host(), u"127.0.0.1"_s) << key.toStdString();
        }
    }
    // A relative name resolved against a base lands below its last folder only if the base ends in
    // a slash.
    EXPECT_TRUE(s.value(QLatin1String(platform::keys::bucketBaseUrl)).endsWith(u'/'));
    EXPECT_TRUE(s.value(QLatin1String(platform::keys::updateBaseUrl)).endsWith(u'/'));
}

TEST(Settings, ApiHostFollowsDevMode) {
    Settings s;
    // Set with a trailing slash, while the cases expect the host without it, so apiHost must drop
    // it.
    s.set(QLatin1String(platform::keys::apiProduction), u"https://api.example/"_s);
    s.set(QLatin1String(platform::keys::apiTest), u"https://api-test.example"_s);
    s.set(QLatin1String(platform::keys::apiLocal), u"http://127.0.0.1:9000"_s);
    // 0, 1 and 2 choose production, test and local. Values outside that range, here 3 and -1, fall
    // back to production.
    const struct {
        int devMode;
        const char* host;
    } cases[] = {{0, "https://api.example"},
                 {1, "https://api-test.example"},
                 {2, "http://127.0.0.1:9000"},
                 {3, "https://api.example"},
                 {-1, "https://api.example"}};
    for (const auto& c : cases)
        EXPECT_EQ(s.apiHost(c.devMode), QString::fromLatin1(c.host)) << c.devMode;
}

TEST(Settings, FileThenEnvironment) {
    QTemporaryDir dir;
    // engine.appId is a bare number, and too large for 32 bits, so it must come back as the same
    // eleven digits, neither cut off nor in exponent form. api.test stands in both the file and
    // the environment, to show that the environment wins.
    const QString path = writeFile(dir, R"({"host.appId": "12345678901", "api.test": "https://file.example",
                                            "engine.appId": 22222222222})");
    const Settings s = Settings::load(path, envOf({{u"VARN_API_TEST"_s, u"https://env.example"_s}}));
    EXPECT_TRUE(s.loadError().isEmpty()) << s.loadError().toStdString();
    EXPECT_EQ(s.value(u"host.appId"_s), u"12345678901"_s);
    EXPECT_EQ(s.source(u"host.appId"_s), path);
    EXPECT_EQ(s.value(u"engine.appId"_s), u"22222222222"_s);
    EXPECT_EQ(s.value(u"api.test"_s), u"https://env.example"_s);
    EXPECT_EQ(s.source(u"api.test"_s), u"VARN_API_TEST"_s);
    EXPECT_EQ(s.source(u"api.production"_s), u"default"_s);
    // The dot turns into an underscore and the letters into capitals, but the capital inside
    // baseUrl adds no separator.
    EXPECT_EQ(Settings::environmentName(u"bucket.baseUrl"_s), u"VARN_BUCKET_BASEURL"_s);
}

// A stand-in on another port, named by the API address of local development alone: every stand-in address left at
// its default goes with it (the bucket, where the applications and the icons are, the update folder, the account
// hosts); an address set on its own stays, and the default stand-in moves nothing.
TEST(Settings, TheLocalApiAddressAloneMovesTheStandInsAddresses) {
    const Settings moved =
        Settings::load(QString(), envOf({{u"VARN_API_LOCAL"_s, u"http://127.0.0.1:18870/api"_s},
                                         {u"VARN_MERCHANT_PRODUCTION"_s, u"https://merchant.example/api"_s}}));
    // Each moved address takes the new host and port and keeps its own ending: "/" for the bucket,
    // "/update/" for updates, "/api" for the accounts and nothing for wechatApiHost. The merchant
    // address has its own variable and stays.
    const struct {
        const char* key;
        const char* value;
    } cases[] = {
        {platform::keys::apiLocal, "http://127.0.0.1:18870/api"},
        {platform::keys::bucketBaseUrl, "http://127.0.0.1:18870/"},
        {platform::keys::updateBaseUrl, "http://127.0.0.1:18870/update/"},
        {platform::keys::accountProduction, "http://127.0.0.1:18870/api"},
        {platform::keys::agencyLocal, "http://127.0.0.1:18870/api"},
        {platform::keys::wechatApiHost, "http://127.0.0.1:18870"},
        {platform::keys::merchantProduction, "https://merchant.example/api"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(moved.value(QLatin1String(c.key)), QString::fromLatin1(c.value)) << c.key;
    // A moved address names the variable that moved it as its source, though no variable of its
    // own was set.
    EXPECT_EQ(moved.source(QLatin1String(platform::keys::bucketBaseUrl)), u"VARN_API_LOCAL"_s);
    // The domain is a bare host without a port, so the new port does not show in it.
    EXPECT_EQ(moved.value(QLatin1String(platform::keys::platformDomain)), u"127.0.0.1"_s);

    const Settings same = Settings::load(QString(), envOf({{u"VARN_API_LOCAL"_s, u"http://127.0.0.1:8848/api"_s}}));
    EXPECT_EQ(same.source(QLatin1String(platform::keys::bucketBaseUrl)), u"default"_s);
}

TEST(Settings, BadFilesKeepDefaultsAndSayWhy) {
    // Broken JSON and valid JSON that is not an object share one message. The last two cases are
    // objects, and their messages name the offending key.
    const struct {
        const char* name;
        QByteArray text;
        const char* message;
    } cases[] = {
        {"not json", "{oops", "is not a JSON object"},
        {"array", "[1, 2]", "is not a JSON object"},
        {"unknown key", R"({"api.tset": "x"})", "unknown key \"api.tset\""},
        {"nested value", R"({"api.test": {"a": 1}})", "key \"api.test\" needs a text value"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const Settings s = Settings::load(writeFile(dir, c.text), envOf({}));
        EXPECT_TRUE(s.loadError().contains(QString::fromUtf8(c.message))) << c.name << s.loadError().toStdString();
        // Compared with a freshly built Settings, so the check holds whatever the default address
        // is.
        EXPECT_EQ(s.value(u"api.test"_s), Settings().value(u"api.test"_s)) << c.name;
    }
    // The file is optional: a path that does not exist counts as no settings, not as an error.
    const Settings missing = Settings::load(u"/nonexistent/settings.json"_s, envOf({}));
    EXPECT_TRUE(missing.loadError().isEmpty());
}

TEST(Settings, SecretsNeverShowInDescriptions) {
    const Settings s = Settings::load({}, envOf({{u"VARN_OSS_ACCESSKEYSECRET"_s, u"s3cr3tValue"_s},
                                                 {u"VARN_WECHAT_SECRET"_s, u"0123456789abcdef0123456789abcdef"_s}}));
    EXPECT_TRUE(Settings::isSecret(u"oss.accessKeySecret"_s));
    EXPECT_TRUE(Settings::isSecret(u"wechat.secret"_s));
    EXPECT_FALSE(Settings::isSecret(u"api.test"_s));
    const QString text = s.describe();
    EXPECT_FALSE(text.contains(u"s3cr3tValue"_s));
    // Looks for just the first half of the secret, so a description that showed only its beginning
    // would fail too.
    EXPECT_FALSE(text.contains(u"0123456789abcdef"_s));
    // The mask still leaves the key and the source readable, so one can tell that a secret is set
    // and where it came from.
    EXPECT_TRUE(text.contains(u"oss.accessKeySecret = *** (VARN_OSS_ACCESSKEYSECRET)"_s));
    // maskSecrets works on free text, replacing the value wherever it stands with three asterisks
    // that don't give away its length.
    EXPECT_EQ(s.maskSecrets(u"sign with s3cr3tValue now"_s), u"sign with *** now"_s);
}

TEST(Settings, OnlyKnownKeysCanBeSet) {
    Settings s;
    // set() reports an unknown key by returning false, so a mistyped name does not pass unnoticed.
    EXPECT_FALSE(s.set(u"no.such"_s, u"x"_s));
    EXPECT_TRUE(s.set(u"data.folder"_s, u"/tmp/boxes/"_s));
    // dataFolder() drops the trailing slash that was set: "/tmp/boxes/" comes back as
    // "/tmp/boxes".
    EXPECT_EQ(s.dataFolder(), u"/tmp/boxes"_s);
}
