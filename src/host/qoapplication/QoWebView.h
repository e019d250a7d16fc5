#pragma once
// The embedded web view of web applications, over Qt WebEngine. Pages post bridge messages through
// window.chrome.webview.postMessage, which a channel object carries to `onMessage` with the address of the
// document that posted them. Qt WebEngine stays inside the .cpp.
#include "base/Value.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>

class QoWebView {
public:
    QoWebView();
    ~QoWebView();
    QoWebView(const QoWebView&) = delete;
    QoWebView& operator=(const QoWebView&) = delete;

    std::function<void(QString title)> onTitle;
    std::function<void(QString message, QUrl source)> onMessage;
    std::function<void(bool ok)> onLoadFinished;

    void setBackgroundTransparent();
    void denyPopups();
    void disableCache();
    void setUserAgent(const QString& agent);
    void addScriptAtDocumentCreation(const QString& script);
    void load(const QUrl& url);
    QUrl url() const;
    // The script's result as JSON gives it; a failing script throws.
    QCoro::Task<base::Value> runScript(QString script);
    void runScriptDetached(const QString& script);

    // Qt WebEngine's flags for headless runs (no sandbox, no GPU), set before the application object exists.
    static void prepareProcess();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
