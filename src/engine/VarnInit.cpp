/*
 * Prepares the process-wide engine state and offers small helpers for the platform and for URL
 * queries. Start-up sets the statics, opens the engine box, installs the image loader and, on a
 * phone, starts a WeChat registration that goes on by itself. The statics have usable defaults,
 * apart from the box and the WeChat object, which stay null until their step has run.
 */
#include "engine/VarnInit.h"

#include "engine/HttpImageLoader.h"
#include "engine/LoginPage.h"
#include "norm/NoteSync.h"
#include "platform/Box.h"
#include "platform/WeChatSdk.h"

#include <QtCore/QSysInfo>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

std::shared_ptr<platform::Box> EngineStatics::appCache;
bool EngineStatics::rootNavigatorForApps = false;
std::optional<QString> EngineStatics::appPackTitle;
std::function<bool()> EngineStatics::requestTqIsUat = [] { return false; };
base::Value EngineStatics::loginInfo;
std::shared_ptr<platform::WeChatSdk> EngineStatics::weChatSdk;

namespace {
// Takes its parameters by value because it is still waiting for the host after varnInit has
// returned.
QCoro::Task<void> registerWeChat(base::Completer<void> started, WeChatAppSDKConfig config) {
    co_await started;
    EngineStatics::weChatSdk = std::make_shared<platform::AbsentWeChatSdk>();
    co_await EngineStatics::weChatSdk->registerApp(config.appId, config.universalLink);
}
} // namespace

QCoro::Task<void> varnInit(base::Completer<void> started, WeChatAppSDKConfig config,
                           std::function<bool()> requestTqIsUat, platform::BoxStore* store) {
    // An empty function leaves the default in place, which answers false.
    if (requestTqIsUat) EngineStatics::requestTqIsUat = std::move(requestTqIsUat);
    EngineStatics::appPackTitle = u"塔默生意"_s;
    // The engine's own sign-in talks over the background channel; this client serves it on the event loop.
    NoteSync::setSender(&EngineAccount::serveChannel);
    platform::BoxStore& boxes = store ? *store : platform::boxes();
    QString error;
    auto box = boxes.open(u"zeVided"_s, &error);
    // Thrown before appCache is assigned, so a failed start leaves the previous box pointer as it
    // was.
    if (!box) throw std::runtime_error((u"无法打开引擎存储 zeVided："_s + error).toStdString());
    EngineStatics::appCache = std::move(box);
    HttpImageLoader::installIfAbsent();
    // Not awaited: start-up finishes even if the host has not completed `started` yet.
    if (environmentIsApp()) registerWeChat(std::move(started), std::move(config));
    co_return;
}

bool environmentIsApp() {
    const QString os = QSysInfo::productType();
    return os == u"ios"_s || os == u"android"_s;
}

base::Value getUrlParams(const std::optional<QString>& url) {
    if (!url) return {};
    const QUrl parsed(*url, QUrl::StrictMode);
    auto out = base::Ref<base::Map>(new base::Map);
    if (!parsed.isValid() || !parsed.hasQuery()) return base::Value(out);
    QString query = parsed.query(QUrl::FullyEncoded);
    // Plus signs become spaces before percent decoding, so an encoded plus survives: "1+2%2B3"
    // reads as "1 2+3".
    query.replace(u'+', u' ');
    for (const QString& pair : query.split(u'&', Qt::SkipEmptyParts)) {
        // Only the first equals sign separates: "a=b=c" gives "b=c" under "a", and "flag" alone
        // gives an empty text.
        const qsizetype eq = pair.indexOf(u'=');
        const QString name = QUrl::fromPercentEncoding((eq < 0 ? pair : pair.left(eq)).toUtf8());
        const QString value = eq < 0 ? QString() : QUrl::fromPercentEncoding(pair.mid(eq + 1).toUtf8());
        out->insert(name, value);
    }
    return base::Value(out);
}

QString environmentName() {
    return u"windows"_s;
}
