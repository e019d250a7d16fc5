/*
 * Shows a web page or a packaged web application as one screen, with loading, failure and close
 * controls around the web view. The state builds the bridge and the view, hooks them together, has
 * the controller prepare the package, and loads the address afterwards unless the package was
 * refused. A message posted by the page goes from the view through the bridge, and the resulting
 * script runs back in the page. Coroutines, timers and callbacks can outlast the state, so they
 * hold a shared flag that dispose() clears, and test it before touching members after a wait.
 */
#include "host/qoapplication/WAppViewWindows.h"

#include "host/qoapplication/QoApp.h"
#include "host/qoapplication/QoAppCallback.h"
#include "host/qoapplication/QoAppJSBridge.h"
#include "host/qoapplication/QoWebView.h"
#include "host/qoapplication/WUpdate.h"
#include "host/qoapplication/WebViewSurface.h"
#include "kit/material/Buttons.h"
#include "kit/material/Progress.h"
#include "kit/material/Scaffold.h"
#include "kit/material/Theme.h"
#include "kit/navigation/Navigator.h"
#include "kit/navigation/Routes.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/MediaQuery.h"
#include "kit/widgets/Text.h"
#include "norm/SecretMask.h"
#include "norm/TqNorm.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

using namespace kit;

// Truncates rather than rounds: 0.256 gives "25%". Without a known progress the text is empty, so
// the caller shows just "loading...".
QString percent(std::optional<double> progress) {
    return progress ? QString::number(int(*progress * 100)) + u'%' : QString();
}

class WAppViewState : public StateOf<WAppViewWindows> {
public:
    void initState() override {
        controller_ = widget().props.controller;
        isQoApp_ = controller_->isQoApp;
        showLoading_ = isQoApp_;
        bridge_ = std::make_unique<QoAppJSBridge>(
            controller_->appId,
            QoAppJSBridge::Host{.exit = [this] { close(); },
                                .configured = [this](bool hideClose, bool darkBar) { configured(hideClose, darkBar); },
                                .insets = [this] { return insets_; }});
        webview_ = std::make_shared<QoWebView>();
        // Goes last: the coroutine uses controller_, bridge_ and webview_ without null checks, and
        // a QCoro task runs at once up to its first wait.
        TqNorm::spawn(initPlatformState(alive_));
    }

    // Clears the flag before anything is released. Pending coroutines and timers own a share of
    // it, so they can still read it once this object is gone.
    void dispose() override {
        *alive_ = false;
        // The surface may keep the view a moment longer; nothing of it reaches this state any more.
        webview_->onTitle = nullptr;
        webview_->onMessage = nullptr;
        webview_->onFailure = nullptr;
        webview_.reset();
        StateOf::dispose();
    }

    WidgetRef build(BuildContext& context) override {
        // Kept so that close() can find the navigator from callbacks that run outside a build.
        context_ = &context;
        const EdgeInsets pad = MediaQuery::of(context).padding;
        // The bridge reads these through its insets callback, so a page is told the padding of the
        // latest build.
        insets_ = QMarginsF(pad.left, pad.top, pad.right, pad.bottom);
        WidgetRef body;
        // A failure shows only while ready_ is set; during preparation the loading body takes
        // precedence over it.
        if (ready_ && failure_) {
            // The page's place says why it is empty, with a way back beside the bar's back arrow and reload action.
            const QString headline = packageRefused_ ? u"应用无法打开："_s : u"网页无法显示："_s;
            body = make<Center>(
                {.key = valueKey(u"webViewFailure"_s),
                 .child = make<Padding>(
                     {.padding = EdgeInsets::all(24),
                      .child = make<Column>(
                          {.mainAxisSize = MainAxisSize::min,
                           .children = {make<Icon>({.icon = IconData::material(0xe000), .size = 48}),
                                        make<SizedBox>({.height = 16}),
                                        make<Text>({.data = headline + *failure_, .textAlign = TextAlign::center}),
                                        make<SizedBox>({.height = 16}),
                                        make<TextButton>({.key = valueKey(u"webViewFailureBack"_s),
                                                          .onPressed = [this] { close(); },
                                                          .child = make<Text>({.data = u"返回"_s})})}})})});
        } else if (ready_) {
            // Later layers paint above earlier ones: the loading cover hides the page while the
            // surface is already in place, and the close button stays reachable above both.
            WidgetList layers{make<WebViewSurface>({.view = webview_})};
            if (showLoading_)
                layers.push_back(make<Positioned>(
                    {.left = 0, .top = 0, .right = 0, .bottom = 0, .child = make<WLoading>({.progress = progress_})}));
            if (isQoApp_ && showClose_)
                layers.push_back(make<Positioned>(
                    {.top = pad.top + 8,
                     .right = 8,
                     .child = make<IconButton>({.onPressed = [this] { close(); },
                                                .icon = make<Icon>({.icon = IconData::material(0xe5cd)})})}));
            body = make<Stack>({.children = std::move(layers)});
        } else {
            body = make<WLoading>({.progress = progress_, .text = u"loading..."_s + percent(progress_)});
        }
        WidgetRef appBar;
        // A plain page keeps its bar at all times. A packaged application has one only while
        // preparing or failed, when its own page cannot offer a way back or a reload.
        if (!isQoApp_ || !ready_ || failure_)
            appBar = make<AppBar>(
                {.title = make<Text>({.data = isQoApp_ ? QString() : title_}),
                 .actions = {make<IconButton>(
                     {.onPressed = [this] { reload(); }, .icon = make<Icon>({.icon = IconData::material(0xe5d5)})})},
                 .centerTitle = true,
                 .systemOverlayStyle = lightBar_ ? SystemUiOverlayStyle::light() : SystemUiOverlayStyle::dark()});
        // The flag is tested before maybePop() so that a disposed state is not touched; in that
        // case the answer is false.
        return make<WillPopScope>(
            {.onWillPop = [this, alive = alive_]() -> QCoro::Task<bool> { co_return *alive&& co_await maybePop(); },
             .child = make<Scaffold>({.appBar = appBar, .body = body})});
    }

private:
    // Drops the whole change, assignments included, once the state is disposed or unmounted.
    // Callers capture locals by reference, so f must run before setState returns. The test itself
    // reads a member, so code that may outlast the state checks its own copy of the flag first.
    void change(const std::function<void()>& f) {
        if (*alive_ && mounted()) setState(f);
    }

    void close() {
        if (context_ && *alive_)
            if (auto* n = Navigator::maybeOf(*context_)) n->pop();
    }

    void configured(bool hideClose, bool darkBar) {
        change([&] {
            showClose_ = !hideClose;
            lightBar_ = !darkBar;
        });
        // The cover stays 100 ms after the configuration arrives, and nothing else in this class
        // takes it down. The state may go within that time, hence the copied flag.
        QTimer::singleShot(100, [this, alive = alive_] {
            if (*alive) change([this] { showLoading_ = false; });
        });
    }

    // Has two paths: a refused package is prepared anew before anything is loaded, while any other
    // failure is cleared and the address simply loaded again.
    void reload() {
        if (packageRefused_) {
            // Tried again from the start: the package may come whole this time.
            change([this] {
                failure_.reset();
                packageRefused_ = false;
            });
            // State and flag are passed as parameters because a coroutine copies those into its
            // frame. Captures would live in this temporary lambda, which is gone after the
            // statement while the coroutine still waits.
            TqNorm::spawn([](WAppViewState* self, std::shared_ptr<bool> alive) -> QCoro::Task<void> {
                co_await self->appInit(alive);
                // With the refusal cleared, this call takes the plain loading path. A second
                // refusal ends here and waits for the user, so there is no retry loop.
                if (*alive && !self->packageRefused_) self->reload();
            }(this, alive_));
            return;
        }
        if (failure_) change([this] { failure_.reset(); });
        if (webview_) webview_->load(QUrl(controller_->url));
    }

    // True means the screen may be left. Plain pages are not asked.
    QCoro::Task<bool> maybePop() {
        if (!isQoApp_ || !webview_) co_return true;
        try {
            // A page without canPop may be left; asking it without one would log the page's type error.
            const QString script =
                u"(function () { try { return typeof qoapp.canPop !== 'function' || qoapp.canPop(); }"
                " catch (e) { return true; } })();"_s;
            const base::Value canPop = co_await webview_->runScript(script);
            // Just a boolean false from the page holds the user back; undefined, a number or null
            // lets them leave.
            co_return !canPop.isBool() || canPop.toBool();
        } catch (const std::exception&) {
            // A page that cannot answer must not trap the user, so a failing script counts as
            // consent.
            co_return true;
        }
    }

    QCoro::Task<void> initPlatformState(std::shared_ptr<bool> alive) {
        bridge_->initBridge();
        webview_->onTitle = [this](QString t) { change([&] { title_ = t; }); };
        // Leaves packageRefused_ alone, so a reload after a dead page process loads the address
        // again without preparing the package.
        webview_->onFailure = [this](QString reason) {
            TqNorm::print(u"web view: "_s + reason);
            change([&] { failure_ = reason; });
        };
        webview_->onMessage = [this, alive](QString message, QUrl source) {
            TqNorm::spawn(answer(alive, std::move(message), std::move(source)));
        };
        webview_->setBackgroundTransparent();
        webview_->denyPopups();
        // The cache setting and the user agent land on the profile that the web views share, so
        // they reach beyond this page.
        webview_->disableCache();
        webview_->setUserAgent(u"Mozilla/5.0 (Windows NT 10.0; Win64; x64) Varn/QoApplication"_s);
        // Must precede the first load: a document-creation script does not run in a document that
        // already exists.
        webview_->addScriptAtDocumentCreation(QoAppJSBridge::injectedScript(QoApp::localhost()));
        co_await appInit(alive);
        if (*alive && !packageRefused_) reload();
    }

    // Message and address are taken by value because they must survive the wait. A dropped message
    // yields no script, and the page then hears nothing back.
    QCoro::Task<void> answer(std::shared_ptr<bool> alive, QString message, QUrl source) {
        const std::optional<QString> script = co_await bridge_->handleMessage(std::move(message), std::move(source));
        if (*alive && script && webview_) webview_->runScriptDetached(*script);
    }

    // Lowers ready_ to show the loading body, awaits the controller, then raises it again with or
    // without a refusal. It does not load the page; callers do that after checking the flag and
    // packageRefused_.
    QCoro::Task<void> appInit(std::shared_ptr<bool> alive) {
        change([this] {
            title_ = controller_->url;
            ready_ = false;
        });
        // Named first: temporaries inside a co_await expression are freed twice by the compiler (GCC 12).
        ProgressFn onProgress = [this, alive](qint64 received, qint64 total) {
            // An unknown total (zero or less) leaves the progress as it was, which also avoids
            // dividing by zero. 512 of 2048 bytes gives 0.25, shown as "25%".
            if (*alive && total > 0) change([&] { progress_ = double(received) / double(total); });
        };
        UpdateFn onUpdate = [this, alive](base::Value manifest, QString path, QString name) {
            // The update prompt needs a mounted context, so an offer that arrives after the page
            // has gone is dropped.
            if (!*alive || !mounted()) return;
            showUpdate(context(), {.manifest = std::move(manifest),
                                   .controller = controller_,
                                   .manifestPath = std::move(path),
                                   .manifestName = std::move(name),
                                   .onStart = [] {},
                                   .closePage =
                                       [this, alive] {
                                           if (*alive) close();
                                       }});
        };
        std::optional<QString> refused;
        try {
            co_await controller_->initApp(std::move(onProgress), std::move(onUpdate));
        } catch (const std::exception& e) {
            TqNorm::print(u"qoapp prepare: "_s + QString::fromUtf8(e.what()));
            // An installed package still shows (a failed update or fonts leave it whole); without one the server
            // could only answer its 404, so the page's place says why instead.
            if (*alive && !QFileInfo::exists(controller_->appPath() + u"/index.html"_s)) {
                // A PackageFailure brings its own reason for the first line; other exceptions get
                // the general one. The exception's text follows on a second line, masked because
                // it appears on screen.
                const auto* failure = dynamic_cast<const PackageFailure*>(&e);
                refused = (failure ? failure->reason : u"应用包未能安装"_s) + u"\n"_s +
                          secretMask::maskText(QString::fromUtf8(e.what()));
            }
        }
        if (!*alive) co_return;
        // Set together, so that no build sees ready_ without the refusal and mounts the web
        // surface for a package that is not there.
        change([&] {
            ready_ = true;
            packageRefused_ = refused.has_value();
            if (refused) failure_ = refused;
        });
    }

    std::shared_ptr<QoAppController> controller_;
    std::unique_ptr<QoAppJSBridge> bridge_;
    // Shared with the surface that paints it, which may go after this state.
    std::shared_ptr<QoWebView> webview_;
    // On the heap and shared, since a plain member could not be read after the state is destroyed.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    BuildContext* context_ = nullptr;
    QMarginsF insets_;
    bool isQoApp_ = false;
    // Empty until a download reports a known total; the indicator is then given no value.
    std::optional<double> progress_;
    QString title_;
    std::optional<QString> failure_;
    // The package could not be made ready and none is installed: nothing is loaded.
    bool packageRefused_ = false;
    bool ready_ = true;
    bool showClose_ = true;
    bool lightBar_ = true;
    bool showLoading_ = false;
};

} // namespace

std::unique_ptr<kit::State> WAppViewWindows::createState() const {
    return std::make_unique<WAppViewState>();
}

kit::WidgetRef WLoading::build(kit::BuildContext& context) const {
    // The host's builder may return null to decline, and the standard indicator is built instead.
    // It receives the progress but not the text.
    if (const auto& builder = kQoAppCallback.onLoadingBuilder)
        if (WidgetRef custom = builder(context, props.progress)) return custom;
    // An alpha of 51 out of 255 draws the track at 20 percent opacity.
    WidgetList rows{make<CircularProgressIndicator>(
        {.value = props.progress, .backgroundColor = Theme::of(context).disabledColor.withAlpha(51)})};
    if (props.text) {
        rows.push_back(make<SizedBox>({.height = 16}));
        rows.push_back(make<Text>({.data = *props.text}));
    }
    return make<Center>({.child = make<Column>({.mainAxisSize = MainAxisSize::min, .children = std::move(rows)})});
}

// The state takes its own share of the controller in initState(), so the caller need not keep one.
kit::WidgetRef makeAppView(std::shared_ptr<QoAppController> controller) {
    return kit::make<WAppViewWindows>({.controller = std::move(controller)});
}
