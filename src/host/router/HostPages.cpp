/*
 * Builds the client's host pages and runs the work behind two of them. Start-up loads the icon
 * font, installs the request hooks, signs in, looks for a new version and then goes to "/home";
 * the re-login page signs in again and goes there too. Both share signInLoop, which keeps offering
 * a retry until one succeeds or the page goes. Progress and errors reach the screen through the
 * rebuild callback that the buffer view hands to its load function. The login, welcome and home
 * pages wrap platform applications.
 */
#include "host/router/HostPages.h"

#include "base/Json.h"
#include "base/Uncaught.h"
#include "engine/AppShell.h"
#include "engine/AppT.h"
#include "engine/TqConfig.h"
#include "engine/VarnAppBuild.h"
#include "engine/VarnToast.h"
#include "host/HostEnv.h"
#include "host/qoapplication/QoApp.h"
#include "host/qoapplication/QoWebView.h"
#include "host/services/Manage.h"
#include "host/services/QoHttp.h"
#include "host/services/QoMenu.h"
#include "host/services/QoPlatform.h"
#include "host/services/QoUser.h"
#include "host/services/QoVarn.h"
#include "kit/app/AppLifecycle.h"
#include "kit/navigation/Routes.h"
#include "kit/text/FontLibrary.h"
#include "norm/HttpResponse.h"
#include "norm/NormUi.h"
#include "norm/TqNorm.h"
#include "platform/Settings.h"

#include <QtCore/QFile>

using namespace Qt::Literals::StringLiterals;

namespace {

QCoro::Task<bool> staticWillPop(bool allow) {
    co_return allow;
}

base::Value organizationKeyValue() {
    const auto key = TqConfig::organizationKey();
    return key ? base::Value(*key) : base::Value();
}

// Takes down a panel or button put up earlier as well as setting the text.
void setMessage(const BufferRebuild& rebuild, const QString& message, bool error = false) {
    rebuild([&](GeneralBufferViewState& s) {
        s.replacement = nullptr;
        s.message = message;
        s.error = error;
    });
}

// The sign-in failure panel's hold on its loop: when its controls and any retry under way have gone without a
// sign-in (the page went), the loop ends instead of waiting for a press that cannot come.
struct SignInPanel {
    // A finished retry completes this with true before the destructor's false; if the last holder
    // goes without a retry, false is the first answer the loop gets.
    base::Completer<bool> retried;
    ~SignInPanel() { retried.complete(false); }
};

// Shows the sign-in failure panel until a retry signs in; clear-and-retry signs out (and the re-sign-in page
// takes over). False when the page went first.
QCoro::Task<bool> signInLoop(BufferRebuild rebuild, bool signedIn) {
    auto done = std::make_shared<bool>(signedIn);
    while (!*done) {
        // The loop waits on its own copy of the completer and gives up its hold on the panel at
        // the end of the block. If it kept the panel, the destructor could not run during the
        // wait, and a closed page would leave the loop waiting for good.
        base::Completer<bool> retried;
        {
            auto panel = std::make_shared<SignInPanel>();
            retried = panel->retried;
            auto retry = [rebuild, done, panel] {
                TqNorm::spawn([](BufferRebuild rebuild, std::shared_ptr<bool> done,
                                 std::shared_ptr<SignInPanel> panel) -> QCoro::Task<void> {
                    // This takes the panel's buttons down and with them their hold; the
                    // coroutine's own panel parameter keeps the panel alive until the sign-in has
                    // answered.
                    setMessage(rebuild, u"正在登录中..."_s);
                    *done = co_await QoUser::it().login(false);
                    // True says that a try has finished, not that it worked: the loop looks at
                    // done and shows a new panel if it is still false.
                    panel->retried.complete(true);
                }(rebuild, done, panel));
            };
            // Signing out completes nothing here; the loop ends once the page and its buttons have
            // let go of the panel.
            auto clear = [] { TqNorm::spawn(QoUser::it().logout()); };
            rebuild([&](GeneralBufferViewState& s) { s.replacement = WLogin(retry, clear); });
        }
        if (!co_await retried) co_return false;
    }
    co_return true;
}

QCoro::Task<void> reLoginHandler() {
    QoUser& user = QoUser::it();
    // Several requests can find the sign-in lapsed at once; those that come during a sign-out do
    // not announce it again.
    if (user.loggingOut) co_return;
    VarnToast::showText(u"登录信息已失效，正在进行的请求被迫中断，请重新登录。"_s, VarnToast::kRed);
    co_await user.logout(true, true);
}

// Says in the log which platform application a page shows once it has loaded.
std::function<void(const std::shared_ptr<AppT>&)> loggedLoad(QString page) {
    return [page](const std::shared_ptr<AppT>& app) {
        TqNorm::print(page + u": "_s + app->appId.value_or(QString()) + u" loaded"_s);
    };
}

// Replaces every route by "/home"; the home route is never popped, so nothing waits for it.
void goHome(base::Value arguments) {
    TqNorm::spawn([](base::Value arguments) -> QCoro::Task<void> {
        const QString home = u"/home"_s;
        co_await AppShell::appShellGoTo(home, std::move(arguments));
    }(std::move(arguments)));
}

QString bucketBase() {
    // fetchBucketFile appends "admin/" directly, so the stored address has to end with a slash.
    return platform::settings().value(QString::fromLatin1(platform::keys::bucketBaseUrl));
}

// The reply of a bucket file at `name`, or nothing unless it answered 200.
QCoro::Task<std::optional<platform::http::Response>> fetchBucketFile(QString name, bool bytes) {
    HttpRequestParams p;
    p.autoParse = false;
    p.showErrTips = false;
    p.showLoading = false;
    p.responseType = bytes ? platform::http::ResponseType::Bytes : platform::http::ResponseType::Text;
    // The time in the query changes the address between fetches, so that a cache does not answer
    // with an old file.
    const QString url = bucketBase() + u"admin/"_s + name + u"?t="_s + QString::number(TqNorm::timeGetUnix());
    const base::Value answer = co_await TqNorm::httpRequest(url, std::move(p));
    // An answer of another kind, or a status other than 200, ends as nothing, and the caller falls
    // back to the built-in asset.
    const auto* response = answer.asObject<HttpResponse>();
    if (!response || response->response.status != 200) co_return std::nullopt;
    co_return response->response;
}

// The glyph map and the font built into the program, for a bucket that does not serve its own.
QByteArray builtInAsset(const QString& name) {
    QFile f(u":/assets/fonts/"_s + name);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("the built-in icon font is missing");
    return f.readAll();
}

} // namespace

// Errors stay inside this function, so start-up goes on without the icons. The glyph map is
// handled before the font, so a map that does not parse also leaves the font unloaded.
QCoro::Task<void> QoFontsLoader::init() {
    try {
        const QString glyphFile = u"tqicons.json"_s;
        const auto glyphs = co_await fetchBucketFile(glyphFile, false);
        // The text has three sources: the built-in map when the bucket gave none, the reply's data
        // when it is a string already, and otherwise the raw body read as UTF-8.
        const QString text = !glyphs                   ? QString::fromUtf8(builtInAsset(u"tqicons.json"_s))
                             : glyphs->data.isString() ? glyphs->data.toString()
                                                       : QString::fromUtf8(glyphs->body);
        const base::Value map = base::jsonDecode(text);
        if (!map.isMap()) throw std::runtime_error("the glyph map is not a JSON map");
        if (const base::List* list = map.get(u"glyphs").asList())
            for (const base::Value& g : *list)
                QoMenu::it().iconCodes[g.get(u"unicode").toString()] = g.get(u"unicode_decimal").toInt();
        const QString fontFile = u"tqicons.ttf"_s;
        const auto font = co_await fetchBucketFile(fontFile, true);
        const QByteArray bytes = font ? font->body : builtInAsset(u"tqicons.ttf"_s);
        // Loaded through the kit's library, so that icons of "tqicons" ask for this face by name; left to Qt's
        // fallback search, a private-use code point may come from another face (an emoji or icon font).
        if (!kit::FontLibrary::instance().loadFontData(u"tqicons"_s, bytes))
            throw std::runtime_error("the icon font does not load");
    } catch (...) {
        TqNorm::printLog(u"QoFontsLoader: "_s + base::describeError(std::current_exception()), logColor::red);
        VarnToast::showText(u"图标资源加载失败"_s, VarnToast::kRed);
    }
}

// The installing step waits for this client to end: it ends cleanly, so the stores are written first. A failure
// of the preparation is shown, and the installed version stays as it was.
void startInstall(const BufferRebuild& rebuild, const QString& path) {
    TqNorm::spawn([](BufferRebuild rebuild, QString path) -> QCoro::Task<void> {
        // Filled by the handler and looked at afterwards: a failed install keeps the client
        // running with the message, and a successful one exits.
        std::exception_ptr error;
        try {
            co_await QoPlatform::it().install(path);
        } catch (...) {
            error = std::current_exception();
        }
        if (error)
            setMessage(rebuild, u"安装失败："_s + base::describeError(error), true);
        else
            hostExit()(0);
    }(rebuild, path));
}

QCoro::Task<void> downloadNewVersion(BufferRebuild rebuild, QString archiveUrl, QString version) {
    std::function<void(QString)> onDone = [rebuild](QString path) {
        // Installing starts by itself; the button put up next starts it again with the same path.
        startInstall(rebuild, path);
        rebuild([&](GeneralBufferViewState& s) {
            s.message = u"请安装新版本使用"_s;
            s.error = false;
            s.replacement =
                WElevatedButton(u"若没有自动安装,点我去安装。"_s, [rebuild, path] { startInstall(rebuild, path); });
        });
    };
    std::function<void(QString)> onDownloadError = [rebuild](QString error) { setMessage(rebuild, error, true); };
    QoPlatformAbs::OnProgress onProgress = [rebuild, version](qint64 received, qint64 total) {
        // Without a known total the text stays as it is. Multiplying before dividing keeps the
        // whole-number percentage: 45 of 200 gives 22, while dividing first would give 0.
        if (total > 0)
            setMessage(rebuild,
                       u"有新版啦："_s + version + u"，正在下载 "_s + QString::number(received * 100 / total) + u"%"_s);
    };
    co_await QoPlatform::it().downloadVersion(std::move(onDone), std::move(onDownloadError), std::move(archiveUrl),
                                              std::move(onProgress));
}

QCoro::Task<void> startUpSequence(base::Completer<void> started, BufferRebuild rebuild) {
    // Completed before the first wait, so whoever waits for the start is not held up by the
    // network.
    started.complete();
    setMessage(rebuild, u"正在初始化应用..."_s);
    co_await QoFontsLoader::init();
    // Set before the sign-in, so that requests from there on find both hooks in place.
    TqNorm::reLoginHandler = reLoginHandler;
    TqNorm::httpInterceptor = std::make_shared<QoHttpInterceptor>();
    co_await QoPlatform::it().requestPermission();
    const bool signedIn = co_await QoUser::it().login(false);
    if (!co_await signInLoop(rebuild, signedIn)) co_return;
    // Runs beside the rest of start-up, so "/home" may be open already when the dialog asks for a
    // restart; the client exits once the dialog has returned.
    TqNorm::spawn([]() -> QCoro::Task<void> {
        if (co_await QoPlatform::it().patch()) {
            const QStringList ok{u"确定"_s};
            const QString reopen = u"请重新打开软件！"_s;
            co_await normUi().showDialog(reopen, ok);
            hostExit()(0);
        }
    }());
    // Named, not temporaries of the co_await expression: GCC 12 destroys those twice.
    std::function<QCoro::Task<void>(QString, QString)> onNewVersion = [rebuild](QString archiveUrl,
                                                                                QString version) -> QCoro::Task<void> {
        setMessage(rebuild, u"有新版啦："_s + version);
        co_await downloadNewVersion(rebuild, archiveUrl, version);
    };
    std::function<void(QString)> onError = [rebuild](QString error) { setMessage(rebuild, error, true); };
    // True leaves this page up to show the download or its error, and "/home" is not opened.
    const bool updating = co_await QoPlatform::it().versionCheck(std::move(onNewVersion), std::move(onError));
    if (updating) co_return;
    TqNorm::print(u"PageInit: open /home"_s);
    goHome(base::Value::map({{u"organizationKey"_s, organizationKeyValue()}, {u"initNavName"_s, u"首页"_s}}));
}

QCoro::Task<void> reLoginSequence(base::Value arguments, BufferRebuild rebuild) {
    setMessage(rebuild, u"正在登录中..."_s);
    const base::Value forced = arguments.get(u"forcedReLogin");
    // Arguments that are not a map force a fresh sign-in; a map decides through "forcedReLogin",
    // with true as the fallback.
    const bool forcedReLogin = arguments.isMap() ? forced.toBool(true) : true;
    const bool signedIn = co_await QoUser::it().login(forcedReLogin);
    if (!co_await signInLoop(rebuild, signedIn)) co_return;
    const base::Value completer = arguments.get(u"completer");
    goHome(base::Value::map({{u"organizationKey"_s, organizationKeyValue()}}));
    // The caller's completer, when one was passed, is completed once the way home has been
    // started; goHome does not wait for the route.
    if (auto* c = completer.asObject<CompleterObject>()) c->completer.complete();
}

kit::WidgetRef PageInit::build(const base::Value&) {
    // A copy for the lambda, so that loading does not depend on this page object.
    auto started = started_;
    return kit::make<GeneralBufferView>(
        {.load = [started](BufferRebuild rebuild) { return startUpSequence(started, std::move(rebuild)); }});
}

kit::WidgetRef PageReLogin::build(const base::Value& arguments) {
    return kit::make<GeneralBufferView>(
        {.load = [arguments](BufferRebuild rebuild) { return reLoginSequence(arguments, std::move(rebuild)); }});
}

kit::WidgetRef PageLogin::build(const base::Value&) {
    return kit::make<kit::WillPopScope>(
        {.onWillPop = [] { return staticWillPop(false); },
         .child = varnAppBuild(RouterEx::dev(u"varn://adminLogin"_s), {.onLoadFinish = loggedLoad(u"PageLogin"_s)})});
}

bool PageWelcome::allowsBack(const base::Value& arguments) {
    // Arguments that are not a map refuse back, a map without "allowBack" permits it, and
    // otherwise its value decides, with false as the fallback.
    if (!arguments.isMap()) return false;
    const base::Value allow = arguments.get(u"allowBack");
    return allow.isNull() || allow.toBool(false);
}

kit::WidgetRef PageWelcome::build(const base::Value& arguments) {
    const bool allow = allowsBack(arguments);
    return kit::make<kit::WillPopScope>(
        {.onWillPop = [allow] { return staticWillPop(allow); },
         .child = varnAppBuild(RouterEx::dev(u"varn://adminUserGuide"_s),
                               {.arguments = arguments, .onLoadFinish = loggedLoad(u"PageWelcome"_s)})});
}

kit::WidgetRef PageHome::build(const base::Value& arguments) {
    return WAppLifecycle(varnAppBuild(RouterEx::dev(u"varn://adminHome"_s),
                                      {.arguments = arguments, .onLoadFinish = [](const std::shared_ptr<AppT>& app) {
                                           // The service may not be registered; then homeApp is
                                           // not recorded and the rest goes on.
                                           if (auto* varn = ServiceLocator::find<QoVarn>()) varn->homeApp = app;
                                           loggedLoad(u"PageHome"_s)(app);
                                           // Signed in: the web application's engine starts meanwhile.
                                           QoWebView::startEngineAhead();
                                       }}));
}

std::vector<std::shared_ptr<MRouterAbs>> hostRoutePages(base::Completer<void> started) {
    return {std::make_shared<PageInit>(std::move(started)), std::make_shared<PageLogin>(),
            std::make_shared<PageReLogin>(), std::make_shared<PageWelcome>(), std::make_shared<PageHome>()};
}

namespace {

struct WAppLifecycleProps {
    kit::KeyRef key{};
    kit::WidgetRef child{};
};
class WAppLifecycleView : public kit::PropsWidget<kit::StatefulWidget, WAppLifecycleProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
};

class WAppLifecycleState : public kit::StateOf<WAppLifecycleView> {
public:
    void initState() override {
        // The observer lives from here until dispose, which drops it so that it reports nothing
        // more.
        observer_ = std::make_unique<kit::AppLifecycleObserver>([](kit::AppLifecycleState s) {
            // A paused client serves no web applications; the next web-application link starts the server again.
            if (s == kit::AppLifecycleState::paused) {
                TqNorm::print(u"WAppLifecycle: paused"_s);
                // Spawned, because the observer's callback is no coroutine and cannot wait for the
                // service to stop.
                TqNorm::spawn(QoApp::stopService());
            }
        });
    }
    void dispose() override { observer_.reset(); }
    kit::WidgetRef build(kit::BuildContext&) override { return widget().props.child; }

private:
    std::unique_ptr<kit::AppLifecycleObserver> observer_;
};

std::unique_ptr<kit::State> WAppLifecycleView::createState() const {
    return std::make_unique<WAppLifecycleState>();
}

} // namespace

kit::WidgetRef WAppLifecycle(kit::WidgetRef child) {
    return kit::make<WAppLifecycleView>({.child = std::move(child)});
}
