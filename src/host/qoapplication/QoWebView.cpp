#include "host/qoapplication/QoWebView.h"

#include "base/Async.h"
#include "base/Json.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QColor>
#include <QtGui/QInputMethodQueryEvent>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtQuickWidgets/QQuickWidget>
#include <QtWebChannel/QWebChannel>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWebEngineCore/QWebEngineScript>
#include <QtWebEngineCore/QWebEngineScriptCollection>
#include <QtWebEngineCore/QWebEngineSettings>
#include <QtWebEngineWidgets/QWebEngineView>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <stdexcept>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The object that the page's channel reaches as "qoappHost".
class QoWebTransport : public QObject {
    Q_OBJECT
public:
    std::function<void(QString)> received;
    Q_INVOKABLE void postMessage(const QString& message) {
        if (received) received(message);
    }
};

// Refuses every request for a new window.
class QoWebPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

// Hears the page's render widget come (again after a change of renderer) and tells when it drew a frame.
class QoFrameWatch : public QObject {
public:
    std::function<void()> drawn;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::ChildPolished)
            if (auto* quick = qobject_cast<QQuickWidget*>(static_cast<QChildEvent*>(e)->child()))
                QObject::connect(
                    quick->quickWindow(), &QQuickWindow::afterRendering, this,
                    [this] {
                        if (drawn) drawn();
                    },
                    Qt::QueuedConnection);
        return QObject::eventFilter(watched, e);
    }
};

QString channelScript() {
    QFile f(u":/qtwebchannel/qwebchannel.js"_s);
    const QString lib = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    return lib + uR"JS(
(function () {
  var queue = [];
  var host = null;
  window.chrome = window.chrome || {};
  window.chrome.webview = {
    postMessage: function (message) { if (host) host.postMessage(message); else queue.push(message); }
  };
  new QWebChannel(qt.webChannelTransport, function (channel) {
    host = channel.objects.qoappHost;
    queue.forEach(function (m) { host.postMessage(m); });
    queue = [];
  });
})();
)JS"_s;
}

} // namespace

struct QoWebView::Impl {
    explicit Impl(std::shared_ptr<QWebEngineProfile> shared)
        : profile(std::move(shared)) {
        channel.registerObject(u"qoappHost"_s, &transport);
        page.setWebChannel(&channel, QWebEngineScript::MainWorld);
        QWebEngineScript bridge;
        bridge.setName(u"qoapp-channel"_s);
        bridge.setInjectionPoint(QWebEngineScript::DocumentCreation);
        bridge.setWorldId(QWebEngineScript::MainWorld);
        bridge.setSourceCode(channelScript());
        page.scripts().insert(bridge);
    }

    // Before the page, which it must outlive; every view of the run shares it.
    std::shared_ptr<QWebEngineProfile> profile;
    QoWebPage page{profile.get()};
    QWebChannel channel;
    QoWebTransport transport;
    QoFrameWatch watch;
    // After the page: a view goes before the page it shows.
    std::unique_ptr<QWebEngineView> view;
    QImage frame;
    bool stale = true;
    // Until the first page asked for has come in, the view holds a blank document (the one started ahead, at
    // 800 by 600): nothing of it is shown.
    bool pageIn = false;
    // Asked for before the view exists too.
    bool shown = false;
    QPoint position;
};

namespace {

// The web engine of the run: its one profile, and a page started ahead in the background that the next web view
// takes over, so that a page opens without waiting for the engine, its processes and its drawing to start.
struct WebEngineAhead {
    bool wanted = false;
    // Held by every page and the spare: the profile goes with the last of them.
    std::weak_ptr<QWebEngineProfile> profile;
    std::unique_ptr<QoWebView::Impl> spare;
    // Starts the next spare a while after a take-over; made by the first start ahead, owned by the application.
    QPointer<QTimer> later;
};

WebEngineAhead& ahead() {
    static WebEngineAhead a;
    return a;
}

std::shared_ptr<QWebEngineProfile> sharedProfile() {
    WebEngineAhead& a = ahead();
    std::shared_ptr<QWebEngineProfile> profile = a.profile.lock();
    if (!profile) {
        // Off the record: nothing of a page is kept on disk.
        profile = std::make_shared<QWebEngineProfile>();
        a.profile = profile;
    }
    return profile;
}

std::unique_ptr<QWebEngineView> makeView(QWebEnginePage* page, QoFrameWatch* watch) {
    auto view = std::make_unique<QWebEngineView>();
    // Rendered and grabbed, never mapped: the client's window shows the frames. Nor does it keep the program
    // running once the window has closed.
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->setAttribute(Qt::WA_QuitOnClose, false);
    view->installEventFilter(watch);
    view->setPage(page);
    return view;
}

} // namespace

QoWebView::QoWebView() {
    WebEngineAhead& a = ahead();
    impl_ = a.spare ? std::move(a.spare) : std::make_unique<Impl>(sharedProfile());
    // The next one starts once this page has had its turn.
    if (a.later) a.later->start();
    impl_->transport.received = [this](const QString& message) {
        if (onMessage) onMessage(message, impl_->page.url());
    };
    impl_->watch.drawn = [this] {
        impl_->stale = true;
        if (onFrame) onFrame();
    };
    QObject::connect(&impl_->page, &QWebEnginePage::titleChanged, [this](const QString& t) {
        if (onTitle) onTitle(t);
    });
    QObject::connect(&impl_->page, &QWebEnginePage::loadFinished, [this](bool ok) {
        if (impl_->page.url() != QUrl(u"about:blank"_s)) {
            impl_->pageIn = true;
            impl_->stale = true;
        }
        if (onLoadFinished) onLoadFinished(ok);
    });
    QObject::connect(&impl_->page, &QWebEnginePage::renderProcessTerminated,
                     [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                         if (status == QWebEnginePage::NormalTerminationStatus || !onFailure) return;
                         onFailure(status == QWebEnginePage::CrashedTerminationStatus ? u"页面进程崩溃"_s
                                   : status == QWebEnginePage::KilledTerminationStatus
                                       ? u"页面进程被终止"_s
                                       : u"页面进程无法启动（退出码 "_s + QString::number(exitCode) + u"）"_s);
                     });
}

void QoWebView::startEngineAhead() {
    WebEngineAhead& a = ahead();
    if (!a.wanted || !canDraw()) return;
    if (a.later) return;
    a.later = new QTimer(QCoreApplication::instance());
    a.later->setSingleShot(true);
    a.later->setInterval(3000);
    QObject::connect(a.later, &QTimer::timeout, [] { startSpare(); });
    // Pages and their profile must go before the application object.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
        if (ahead().later) ahead().later->stop();
        ahead().spare.reset();
    });
    // The first start waits for the page that asked for it to settle: the engine starts on this thread.
    QTimer::singleShot(1000, a.later, [] { startSpare(); });
}

void QoWebView::startSpare() {
    WebEngineAhead& a = ahead();
    if (a.spare) return;
    // An empty document in a view of a usual size: the engine, the page's process and the view's drawing start.
    auto spare = std::make_unique<Impl>(sharedProfile());
    spare->view = makeView(&spare->page, &spare->watch);
    spare->view->resize(800, 600);
    spare->page.load(QUrl(u"about:blank"_s));
    spare->view->setVisible(true);
    a.spare = std::move(spare);
}

QoWebView::~QoWebView() = default;

namespace {

// Whether the machine offers a graphics device to draw with: Linux lists one render node per GPU.
bool hasGpu() {
    return !QDir(u"/dev/dri"_s).entryList({u"renderD*"_s}, QDir::System).isEmpty();
}

void addChromiumFlag(const QByteArray& flag) {
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.split(' ').contains(flag))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags.trimmed() + ' ' + flag).trimmed());
}

} // namespace

void QoWebView::prepareProcess(bool headless) {
    // Without a GPU, Chromium's GPU process can only fail (and say so) before it falls back: draw in software from
    // the start, the page's compositor and the view's scene alike. A GPU choice or a backend set by hand stays.
    if (headless || !hasGpu()) {
        const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.contains("gpu") && !flags.contains("--use-gl")) addChromiumFlag("--disable-gpu");
        if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
    }
    // Chromium refuses to start its sandbox as root and takes the whole process down with it.
    if (geteuid() == 0 && !qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").split(' ').contains("--no-sandbox")) {
        addChromiumFlag("--no-sandbox");
        std::fputs("web view: running as root, so without the web view's sandbox (--no-sandbox)\n", stderr);
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // A window's client starts the engine ahead once someone has signed in.
    ahead().wanted = !headless;
}

bool QoWebView::canDraw() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

void QoWebView::setViewport(QSize size) {
    if (!canDraw() || size.isEmpty()) return;
    if (!impl_->view) {
        impl_->view = makeView(&impl_->page, &impl_->watch);
        impl_->view->move(impl_->position);
    }
    if (impl_->view->size() != size) impl_->view->resize(size);
    if (impl_->view->isVisible() != impl_->shown) impl_->view->setVisible(impl_->shown);
}

void QoWebView::setShown(bool shown) {
    impl_->shown = shown;
    if (impl_->view && impl_->view->isVisible() != shown) impl_->view->setVisible(shown);
}

void QoWebView::setScreenPosition(QPoint position) {
    impl_->position = position;
    if (impl_->view && impl_->view->pos() != position) impl_->view->move(position);
}

QPoint QoWebView::screenPosition() const {
    return impl_->position;
}

QImage QoWebView::frame() {
    if (!impl_->view || !impl_->view->isVisible() || !impl_->pageIn) return {};
    if (impl_->stale || impl_->frame.isNull()) {
        impl_->frame = impl_->view->grab().toImage();
        impl_->stale = false;
    }
    return impl_->frame;
}

QVariant QoWebView::inputMethodQuery(Qt::InputMethodQuery query) {
    QWidget* target = impl_->view ? impl_->view->focusProxy() : nullptr;
    if (!target) return {};
    QInputMethodQueryEvent asked(query);
    QCoreApplication::sendEvent(target, &asked);
    return asked.value(query);
}

// WebEngine builds its scene's items without type information, which the check of each call's dynamic type reads.
#if defined(__clang__)
__attribute__((no_sanitize("vptr")))
#endif
Qt::CursorShape
QoWebView::cursorShape() const {
    // The page sets its cursor on the item that shows it inside the view's scene.
    auto* quick = impl_->view ? qobject_cast<QQuickWidget*>(impl_->view->focusProxy()) : nullptr;
    if (!quick) return Qt::ArrowCursor;
    std::vector<QQuickItem*> items{quick->quickWindow()->contentItem()};
    while (!items.empty()) {
        QQuickItem* item = items.back();
        items.pop_back();
        if (item->cursor().shape() != Qt::ArrowCursor) return item->cursor().shape();
        const QList<QQuickItem*> children = item->childItems();
        items.insert(items.end(), children.begin(), children.end());
    }
    return Qt::ArrowCursor;
}

void QoWebView::deliver(QEvent& event) {
    if (!impl_->view) return;
    if (QWidget* target = impl_->view->focusProxy()) QCoreApplication::sendEvent(target, &event);
}

void QoWebView::setBackgroundTransparent() {
    impl_->page.setBackgroundColor(QColor(0, 0, 0, 0));
}

void QoWebView::denyPopups() {
    impl_->page.settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
}

void QoWebView::disableCache() {
    impl_->profile->setHttpCacheType(QWebEngineProfile::NoCache);
}

void QoWebView::setUserAgent(const QString& agent) {
    impl_->profile->setHttpUserAgent(agent);
}

void QoWebView::addScriptAtDocumentCreation(const QString& script) {
    QWebEngineScript s;
    s.setName(u"qoapp-bridge"_s);
    s.setInjectionPoint(QWebEngineScript::DocumentCreation);
    s.setWorldId(QWebEngineScript::MainWorld);
    s.setSourceCode(script);
    impl_->page.scripts().insert(s);
}

void QoWebView::load(const QUrl& url) {
    impl_->page.load(url);
}

QUrl QoWebView::url() const {
    return impl_->page.url();
}

qint64 QoWebView::renderProcessId() const {
    return impl_->page.renderProcessPid();
}

void QoWebView::runScriptDetached(const QString& script) {
    impl_->page.runJavaScript(script);
}

QCoro::Task<base::Value> QoWebView::runScript(QString script) {
    // The callback may come after this frame is gone; the completer's state is shared, not borrowed.
    base::Completer<QVariant> answered;
    impl_->page.runJavaScript(script, [answered](const QVariant& v) { answered.complete(v); });
    const QVariant v = co_await answered;
    const QByteArray json = QJsonDocument::fromVariant(QVariantList{v}).toJson(QJsonDocument::Compact);
    const base::JsonResult decoded = base::jsonDecodeTry(QByteArrayView(json));
    if (!decoded.success || !decoded.data.isList()) throw std::runtime_error("script result is not JSON");
    co_return decoded.data.at(0);
}

#include "QoWebView.moc"
