#include "host/qoapplication/QoWebView.h"

#include "base/Async.h"
#include "base/Json.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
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
    QWebEngineProfile profile;
    QoWebPage page{&profile};
    QWebChannel channel;
    QoWebTransport transport;
    QoFrameWatch watch;
    // After the page: a view goes before the page it shows.
    std::unique_ptr<QWebEngineView> view;
    QImage frame;
    bool stale = true;
    // Asked for before the view exists too.
    bool shown = false;
    QPoint position;
};

QoWebView::QoWebView()
    : impl_(std::make_unique<Impl>()) {
    impl_->transport.received = [this](const QString& message) {
        if (onMessage) onMessage(message, impl_->page.url());
    };
    impl_->channel.registerObject(u"qoappHost"_s, &impl_->transport);
    impl_->page.setWebChannel(&impl_->channel, QWebEngineScript::MainWorld);
    QWebEngineScript channel;
    channel.setName(u"qoapp-channel"_s);
    channel.setInjectionPoint(QWebEngineScript::DocumentCreation);
    channel.setWorldId(QWebEngineScript::MainWorld);
    channel.setSourceCode(channelScript());
    impl_->page.scripts().insert(channel);
    QObject::connect(&impl_->page, &QWebEnginePage::titleChanged, [this](const QString& t) {
        if (onTitle) onTitle(t);
    });
    QObject::connect(&impl_->page, &QWebEnginePage::loadFinished, [this](bool ok) {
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

QoWebView::~QoWebView() = default;

void QoWebView::prepareProcess(bool headless) {
    if (headless && qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    // Chromium refuses to start its sandbox as root and takes the whole process down with it.
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (geteuid() == 0 && !flags.split(' ').contains("--no-sandbox")) {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags.trimmed() + " --no-sandbox").trimmed());
        std::fputs("web view: running as root, so without the web view's sandbox (--no-sandbox)\n", stderr);
    }
    if (headless && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

bool QoWebView::canDraw() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

void QoWebView::setViewport(QSize size) {
    if (!canDraw() || size.isEmpty()) return;
    if (!impl_->view) {
        auto view = std::make_unique<QWebEngineView>();
        // Rendered and grabbed, never mapped: the client's window shows the frames.
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->installEventFilter(&impl_->watch);
        impl_->watch.drawn = [this] {
            impl_->stale = true;
            if (onFrame) onFrame();
        };
        view->setPage(&impl_->page);
        view->move(impl_->position);
        impl_->view = std::move(view);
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
    if (!impl_->view || !impl_->view->isVisible()) return {};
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
Qt::CursorShape QoWebView::cursorShape() const {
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
    impl_->profile.setHttpCacheType(QWebEngineProfile::NoCache);
}

void QoWebView::setUserAgent(const QString& agent) {
    impl_->profile.setHttpUserAgent(agent);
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
