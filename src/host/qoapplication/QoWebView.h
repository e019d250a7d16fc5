#pragma once
// The embedded web view of web applications, over Qt WebEngine. Pages post bridge messages through
// window.chrome.webview.postMessage, which a channel object carries to `onMessage` with the address of the
// document that posted them. The page draws into a view that is never mapped on screen: the client's own window
// paints its frames and hands it the input (see WebViewSurface). Qt WebEngine stays inside the .cpp.
#include "base/Value.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <QtGui/QImage>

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
    // A new frame of the page is ready for frame().
    std::function<void()> onFrame;
    // The page's process could not start or ended early: what went wrong, in the user's words.
    std::function<void(QString reason)> onFailure;

    void setBackgroundTransparent();
    void denyPopups();
    void disableCache();
    void setUserAgent(const QString& agent);
    void addScriptAtDocumentCreation(const QString& script);
    void load(const QUrl& url);
    QUrl url() const;
    // The process that renders the page (0 while there is none).
    qint64 renderProcessId() const;
    // The script's result as JSON gives it; a failing script throws.
    QCoro::Task<base::Value> runScript(QString script);
    void runScriptDetached(const QString& script);

    // Drawing needs a widget application; without one the page runs undrawn.
    static bool canDraw();
    // The page's size in logical pixels; showing it starts its rendering, hiding stops it.
    void setViewport(QSize size);
    void setShown(bool shown);
    // Where the page shows on the screen: the page's own pop-ups (a select list, a tool tip) open there.
    void setScreenPosition(QPoint position);
    QPoint screenPosition() const;
    // The page's last frame (device pixels), or a null image before the first one.
    QImage frame();
    // Hands a mouse, wheel or key event (page coordinates) to the page.
    void deliver(QEvent& event);
    // The page's answer to an input method's question (caret rectangle in page coordinates, surrounding text).
    QVariant inputMethodQuery(Qt::InputMethodQuery query);
    // The cursor the page last asked for where the mouse was.
    Qt::CursorShape cursorShape() const;

    // Set before the application object exists: the web view shares the window's GL contexts, headless runs and
    // machines without a GPU draw pages in software (Chromium without its GPU process, Qt Quick's software scene),
    // and a process run as root runs the web view without its sandbox (said once on standard error).
    static void prepareProcess(bool headless);
    // In a window's client (see prepareProcess): starts the web engine, its profile and a page in the background,
    // which the next web view takes over; after each take-over another page is started a little later.
    static void startEngineAhead();

    struct Impl;

private:
    static void startSpare();
    std::unique_ptr<Impl> impl_;
};
