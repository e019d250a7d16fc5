#include "host/qoapplication/QoWebView.h"

#include "base/Async.h"
#include "base/Json.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtGui/QColor>
#include <QtWebChannel/QWebChannel>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWebEngineCore/QWebEngineScript>
#include <QtWebEngineCore/QWebEngineScriptCollection>
#include <QtWebEngineCore/QWebEngineSettings>

#include <stdexcept>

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
}

QoWebView::~QoWebView() = default;

void QoWebView::prepareProcess() {
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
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

void QoWebView::runScriptDetached(const QString& script) {
    impl_->page.runJavaScript(script);
}

QCoro::Task<base::Value> QoWebView::runScript(QString script) {
    // The callback may come after this frame is gone; the completer's state is shared, not borrowed.
    base::Completer<QVariant> answered;
    impl_->page.runJavaScript(script, [answered](const QVariant& v) { answered.complete(v); });
    const QVariant v = co_await answered.task();
    const QByteArray json = QJsonDocument::fromVariant(QVariantList{v}).toJson(QJsonDocument::Compact);
    const base::JsonResult decoded = base::jsonDecodeTry(QByteArrayView(json));
    if (!decoded.success || !decoded.data.isList()) throw std::runtime_error("script result is not JSON");
    co_return decoded.data.at(0);
}

#include "QoWebView.moc"
