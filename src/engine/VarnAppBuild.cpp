/*
 * Turns an application link into a widget that obtains the application's document, runs it and
 * shows its root. The document comes from an in-memory cache or is downloaded by web address or
 * storage path, and the view moves from loading to failed, or to running with an optional hook in
 * between. Loading happens in a coroutine that can outlive the view, so a shared flag tells it
 * whether the state may still be touched. A chain of application ids stops an application from
 * embedding itself.
 */
#include "engine/VarnAppBuild.h"

#include "base/Json.h"

#include "engine/AppT.h"
#include "engine/TqConfig.h"
#include "engine/VarnAppLink.h"
#include "engine/VarnInit.h"
#include "engine/VarnSetting.h"
#include "engine/VarnToast.h"
#include "engine/view/FullTipsWidget.h"
#include "kit/material/Buttons.h"
#include "kit/navigation/Navigator.h"
#include "kit/widgets/FutureBuilder.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Text.h"
#include "norm/AliCloudOSS.h"
#include "norm/HttpResponse.h"
#include "norm/TqNorm.h"
#include "platform/Box.h"
#include "platform/Settings.h"

#include <QtCore/QHash>
#include <QtCore/QUrl>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

constexpr std::uint32_t kTipBlack = 0xFF000000;
constexpr std::uint32_t kTipRed = 0xFFF44336;
const QString kLoadFailed = u"加载应用失败..."_s;

// One cache for the whole process, created on first use and shared by all views; entries stay
// until they are replaced or cleared.
QHash<QString, Value>& runCache() {
    static QHash<QString, Value> cache;
    return cache;
}

AppLoadListener& loadListener() {
    static AppLoadListener listener;
    return listener;
}

QString setting(const char* key) {
    return platform::settings().value(QString::fromLatin1(key));
}

bool isLoopback(const QUrl& url) {
    const QString host = url.host();
    return host == u"127.0.0.1"_s || host == u"localhost"_s || host == u"::1"_s;
}

// 0 production, 1 test, 2 the local test server.
std::int64_t devMode() {
    // Counts as production until the cache is open, so plain http is refused until then.
    return EngineStatics::appCache ? EngineStatics::appCache->get(u"DEV_MODE"_s).toInt(0) : 0;
}

// Downloaded documents carry scripts that run: they come from the bucket only, over https, or from the local
// stand-in while the program runs against a test server. Empty when the address may be read.
QString refusalOf(const QString& address) {
    const QUrl url(address);
    const QString base = setting(platform::keys::bucketBaseUrl);
    // An unset base has to be refused by its own test, because every address starts with an empty
    // string.
    if (base.isEmpty() || !address.startsWith(base)) return u"应用地址不在应用存储中："_s + address;
    if (url.scheme() == u"https"_s) return {};
    if (url.scheme() == u"http"_s && isLoopback(url) && devMode() != 0) return {};
    return u"应用地址必须使用 https："_s + address;
}

struct FetchedDocument {
    Value document;
    QString failure;
};

FetchedDocument fetchFailed(const QString& why) {
    FetchedDocument out;
    out.failure = why;
    return out;
}

// Accepts a map that is already parsed or JSON text whose root is an object. Every other body
// gives a null document with a reason, and callers test for that null.
FetchedDocument decodeDocument(const Value& body) {
    if (body.isMap()) return {body, {}};
    if (!body.isString()) return {{}, u"没有取到应用文档"_s};
    const base::JsonResult parsed = base::jsonDecodeTry(QStringView(body.toString()));
    if (!parsed.success) return {{}, u"应用文档不是完整的 JSON："_s + parsed.error};
    if (!parsed.data.isMap()) return {{}, u"应用文档不是 JSON 对象"_s};
    return {parsed.data, {}};
}

// An http or https address is checked and requested directly; anything else is taken as a path in
// the application storage. The current time goes along as a query value on both ways.
QCoro::Task<FetchedDocument> fetchDocument(QString address) {
    const QString time = QString::number(TqNorm::timeGetUnix());
    const QString scheme = QUrl(address).scheme().toLower();
    if (scheme == u"https"_s || scheme == u"http"_s) {
        const QString refused = refusalOf(address);
        if (!refused.isEmpty()) co_return fetchFailed(refused);
        HttpRequestParams params;
        params.type = u"get"_s;
        params.showLoading = false;
        params.autoParse = false;
        const QString url = address + u"?time="_s + time;
        const Value answer = co_await TqNorm::httpRequest(url, std::move(params));
        const auto* response = answer.asObject<HttpResponse>();
        if (!response || response->response.status != 200) {
            // An answer that is no HttpResponse counts as status 0, which is reported as having no
            // connection instead of as a number.
            const int status = response ? response->response.status : 0;
            const QString why = status ? QString::number(status) : u"无法连接"_s;
            co_return fetchFailed(u"下载应用失败（"_s + why + u"）"_s);
        }
        const Value& data = response->response.data;
        // When the response carries no data value, the raw body is read as UTF-8 text and parsed
        // from there.
        co_return decodeDocument(data.isNull() ? Value(QString::fromUtf8(response->response.body)) : data);
    }
    const QString folder = setting(platform::keys::bucketAppFolder);
    QString path = address;
    // With a folder "apps", "x.json" becomes "apps/x.json", while "apps/x.json" is left as it is.
    // The slash in the test keeps "apps2/x.json" from passing as already inside the folder.
    if (!path.startsWith(folder + u'/')) path = folder + u'/' + path;
    const Value query = Value::map({{u"time"_s, time}});
    const AliCloudOSS oss = AliCloudOSS::fromSettings();
    const Value body = co_await oss.getFile(path, query);
    if (body.isNull()) co_return fetchFailed(u"下载应用失败："_s + path);
    co_return decodeDocument(body);
}

// An exception_ptr can be inspected only by throwing it again. It must not be null, which holds
// for callers that pass the exception they have just caught.
QString failureText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return u"未知错误"_s;
    }
}

// One load of an application: the document, its run, and why it failed when it did.
QCoro::Task<AppLoadOutcome> loadDocument(Value document, Value arguments, std::optional<QString> initialRoute) {
    AppLoadOutcome out;
    std::exception_ptr error;
    try {
        out.app = co_await Component::runApp(std::move(document), std::move(arguments), std::move(initialRoute));
        if (!out.app) out.failure = u"文档的根不是应用"_s;
    } catch (...) {
        error = std::current_exception();
    }
    if (error) out.failure = failureText(error);
    co_return out;
}

// Fetches first, and runs only if a document came back. A failed fetch passes its reason on
// without reaching the run or the callback.
QCoro::Task<AppLoadOutcome> openAppOutcome(QString url, std::optional<QString> initialRoute,
                                           std::function<void(const Value&)> onDocument, Value arguments) {
    FetchedDocument fetched = co_await fetchDocument(std::move(url));
    if (fetched.document.isNull()) {
        AppLoadOutcome failed;
        failed.failure = fetched.failure;
        co_return failed;
    }
    AppLoadOutcome out = co_await loadDocument(fetched.document, std::move(arguments), std::move(initialRoute));
    // Only a document whose application runs enters the cache, so a broken one is fetched afresh next time.
    if (out.app && onDocument) onDocument(fetched.document);
    co_return out;
}

// ---- the view of a link ----

struct VarnAppViewProps {
    kit::KeyRef key{};
    QString link{};
    VarnAppBuildOptions options{};
};
class VarnAppView : public kit::PropsWidget<kit::StatefulWidget, VarnAppViewProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
};

// The state behind one link. It starts in loading and ends in failed or running, passing through
// intercepting when a hook is set; only the reload button leads from failed back to loading.
// alive_ is shared with the load coroutine, which may resume after the state is gone.
class VarnAppViewState : public kit::StateOf<VarnAppView> {
public:
    void initState() override {
        link_ = VarnAppLink::parse(widget().props.link);
        // An unreadable link starts no load, so the methods below that dereference link_ run only
        // with a parsed one.
        if (!link_) return;
        const auto& o = widget().props.options;
        const bool cached = runCache().contains(link_->cacheKey());
        // An explicit reLoad outranks the global setting: false uses a cached document, true
        // fetches afresh. Without a cached document it is a fetch in every case. The choice is
        // made once and also holds for later reloads.
        useCache_ = o.reLoad ? (!*o.reLoad && cached) : (!TqConfig::appJumpsAlwaysReload() && cached);
        startLoad();
    }
    // The coroutine holds its own reference to the flag, so it can still read this after the state
    // is destroyed.
    void dispose() override { *alive_ = false; }

    kit::WidgetRef build(kit::BuildContext& context) override {
        using namespace kit;
        if (!link_) return make<Center>({.child = make<Text>({.data = u"无效的瓦恩应用链接"_s})});
        switch (phase_) {
        case Phase::loading:
            // A page that may go back can be left while it loads, however long its server takes.
            return make<FullTipsWidget>(
                {.text = useCache_ ? u"正在初始化页面..."_s : u"正在预加载页面..."_s,
                 .leading = widget().props.options.loadFailAllowBack ? backButton() : WidgetRef(),
                 .textColor = Color(kTipBlack)});
        case Phase::failed:
            return failureView(context);
        case Phase::intercepting:
            // From here on an update from the hook may rebuild the view, since the placeholder is
            // part of it.
            interceptShown_ = true;
            return transfer_->placeholder ? transfer_->placeholder : make<SizedBox>();
        case Phase::running:
            // Created once and then kept: createAppWidget calls onLoadFinish, which would
            // otherwise fire again on each rebuild.
            if (!appView_) appView_ = createAppWidget(app_, widget().props.options.onLoadFinish);
            return appView_;
        }
        return make<SizedBox>();
    }

private:
    enum class Phase { loading, failed, intercepting, running };

    kit::WidgetRef failureView(kit::BuildContext&) {
        using namespace kit;
        WidgetRef action;
        if (widget().props.options.loadFailAllowBack) {
            // The failed view offers either going back or reloading, never both.
            action = backButton();
        } else {
            action = make<IconButton>(
                {.iconSize = 30,
                 .tooltip = u"重新加载"_s,
                 .onPressed = [this] { startLoad(); },
                 .icon = make<Icon>({.icon = IconData::material(0xe5d5), .size = 30, .color = Color(kTipRed)})});
        }
        // Why it failed, small and grey, goes with the action above the tip's own text.
        WidgetList rows{action};
        if (!failure_.isEmpty())
            rows.push_back(
                make<Text>({.data = failure_, .style = TextStyle{.color = Color(0x8A000000), .fontSize = 12}}));
        return make<FullTipsWidget>(
            {.text = kLoadFailed,
             .action = make<Column>({.mainAxisSize = MainAxisSize::min, .children = std::move(rows)}),
             .textColor = Color(kTipRed)});
    }

    kit::WidgetRef backButton() {
        using namespace kit;
        return make<IconButton>({.tooltip = u"返回"_s,
                                 .onPressed = [this] { goBack(); },
                                 .icon = make<Icon>({.icon = IconData::material(0xe5c4)})});
    }

    void goBack() {
        // Without a navigator above this view the button does nothing.
        if (auto* navigator = kit::Navigator::maybeOf(context())) TqNorm::spawn(popDetached(navigator));
    }
    // Static, so it works on the navigator alone and does not touch this state, which the pop
    // itself may dispose.
    static QCoro::Task<void> popDetached(kit::NavigatorState* navigator) { co_await navigator->maybePop(); }

    // Not a coroutine itself: it reads the options and the link right away and hands copies to the
    // task, which then no longer depends on this state. Arguments and route given in the options
    // replace those of the link.
    QCoro::Task<AppLoadOutcome> loader() {
        const auto& o = widget().props.options;
        Value arguments = o.arguments ? *o.arguments : link_->arguments;
        std::optional<QString> route = o.initialRoute ? o.initialRoute : std::optional<QString>(link_->initialRoute);
        const QString key = link_->cacheKey();
        if (useCache_) {
            // The cache may have been cleared since initState; in that case the load falls through
            // to a download.
            if (auto doc = VarnAppRunCache::get(key)) return loadDocument(*doc, std::move(arguments), std::move(route));
        }
        return openAppOutcome(
            appShellGetAppDownUrl(link_->appId, link_->env), std::move(route),
            [key](const Value& doc) { VarnAppRunCache::put(key, doc); }, std::move(arguments));
    }

    // Checks the chain before adding this application, as the list holds only the applications
    // around it. The extended chain later goes to the loaded application, for the views it embeds
    // in turn.
    void startLoad() {
        std::vector<QString> chain = widget().props.options.embeddingChain;
        if (const QString cycle = embeddingCycle(chain, link_->appId); !cycle.isEmpty()) {
            // Refused before any load: it would show itself inside itself, a level deeper each time, until the
            // stack or the memory runs out. The reload button stays and refuses again.
            phase_ = Phase::failed;
            failure_ = cycle;
            VarnToast::showError(cycle);
            AppLoadOutcome refused;
            refused.link = widget().props.link;
            refused.failure = cycle;
            if (auto listener = loadListener()) listener(refused);
            return;
        }
        chain.push_back(link_->appId);
        // On the first load the phase is already loading, so initState does not end up calling
        // setState; only a reload needs the change.
        if (phase_ == Phase::failed) setState([this] { phase_ = Phase::loading; });
        // The flag, link and chain are passed by value, so the coroutine can finish its report
        // without reading this state.
        run(loader(), alive_, widget().props.link, std::move(chain));
    }

    // Carries one load to its end. The listener is told first, even if the view has gone
    // meanwhile, and everything that touches the state comes after a check of the flag. That check
    // is repeated after the hook, since the view may be disposed during either wait.
    kit::detail::Detached run(QCoro::Task<AppLoadOutcome> load, std::shared_ptr<bool> alive, QString link,
                              std::vector<QString> chain) {
        AppLoadOutcome outcome;
        try {
            outcome = co_await std::move(load);
        } catch (...) {
            outcome.failure = failureText(std::current_exception());
        }
        outcome.link = link;
        // Before the application's root is built, which builds the applications it embeds.
        if (outcome.app) outcome.app->embeddingChain = std::move(chain);
        if (auto listener = loadListener()) listener(outcome);
        if (!*alive) co_return;
        if (!outcome.app) {
            setState([this, &outcome] {
                phase_ = Phase::failed;
                failure_ = outcome.failure;
            });
            co_return;
        }
        app_ = outcome.app;
        // A copy: the hook runs from this frame even if the settings are replaced meanwhile.
        auto hook = VarnSetting::varnSetting().appBeforeRunIntercept;
        // Without a hook the application shows at once and the intercepting phase is skipped.
        if (!hook) {
            setState([this] { phase_ = Phase::running; });
            co_return;
        }
        transfer_ = std::make_shared<AppBeforeRunInterceptTransfer>();
        // Until the placeholder shows, an update only runs its callback.
        auto weakAlive = std::weak_ptr<bool>(alive);
        transfer_->update = [this, weakAlive](const std::function<void()>& callback) {
            callback();
            auto a = weakAlive.lock();
            // The flag is tested before interceptShown_, because that member may be read only
            // while the state exists. The weak reference also covers a flag that is already freed.
            if (a && *a && interceptShown_) setState();
        };
        setState([this] { phase_ = Phase::intercepting; });
        // The hook gets plain references, so these local copies keep the application and the
        // transfer object alive until it ends, even if the state goes first.
        auto transfer = transfer_;
        auto app = app_;
        try {
            co_await hook(*app, *transfer);
        } catch (...) {
            // However the hook ends, the application runs.
        }
        if (!*alive) co_return;
        setState([this] { phase_ = Phase::running; });
    }

    std::optional<VarnAppLink> link_;
    bool useCache_ = false;
    Phase phase_ = Phase::loading;
    QString failure_;
    std::shared_ptr<AppT> app_;
    kit::WidgetRef appView_;
    std::shared_ptr<AppBeforeRunInterceptTransfer> transfer_;
    bool interceptShown_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

std::unique_ptr<kit::State> VarnAppView::createState() const {
    return std::make_unique<VarnAppViewState>();
}

} // namespace

// Does no loading itself; that begins when the view's state is initialised.
kit::WidgetRef varnAppBuild(const QString& link, VarnAppBuildOptions options) {
    return kit::make<VarnAppView>({.link = link, .options = std::move(options)});
}

// Returns an empty string when the application is not in the chain yet. With a chain of A, B and
// the id A, the message shows the path A → B → A.
QString embeddingCycle(const std::vector<QString>& chain, const QString& appId) {
    if (std::find(chain.begin(), chain.end(), appId) == chain.end()) return {};
    QStringList names(chain.begin(), chain.end());
    names << appId;
    return u"应用嵌套成环，已停止加载：%1"_s.arg(names.join(u" → "_s));
}

// Returns the previous listener, so a caller can put it back afterwards. An empty listener turns
// the reports off.
AppLoadListener setAppLoadListener(AppLoadListener listener) {
    return std::exchange(loadListener(), std::move(listener));
}

// Gives only the application; a failure of any kind comes back as null, without its reason.
QCoro::Task<std::shared_ptr<AppT>> openApp(QString url, std::optional<QString> initialRoute,
                                           std::function<void(const Value&)> onDocument, Value arguments) {
    AppLoadOutcome out =
        co_await openAppOutcome(std::move(url), std::move(initialRoute), std::move(onDocument), std::move(arguments));
    co_return out.app;
}

// Hands out a copy of the stored value, so the result does not depend on the entry staying in the
// table. An absent key gives nullopt, not a null value.
std::optional<Value> VarnAppRunCache::get(const QString& key) {
    const auto it = runCache().constFind(key);
    if (it == runCache().cend()) return std::nullopt;
    return *it;
}

// A document stored under a key already in use replaces the former one.
void VarnAppRunCache::put(const QString& key, Value document) {
    runCache().insert(key, std::move(document));
}

void VarnAppRunCache::clear() {
    runCache().clear();
}

kit::WidgetRef createAppWidget(const std::shared_ptr<AppT>& app,
                               const std::function<void(const std::shared_ptr<AppT>&)>& onLoadFinish) {
    // Runs before the root is built, so the callback can still set up the application. It fires on
    // every call, which is why a caller that rebuilds must keep the returned widget.
    if (onLoadFinish) onLoadFinish(app);
    // Back requests reach the application's own navigator first: a nested navigator of the current route is
    // asked before the route that holds it.
    return app->builder();
}
