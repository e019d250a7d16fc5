#pragma once
// The page-side bridge of web applications and the host's table of its methods. Kept free of the web view so that
// the message rules are testable alone: the view hands in each posted text with the address of its document and
// runs the answer script that comes back.
#include "base/Value.h"

#include <QCoro/QCoroTask>
#include <QtCore/QMarginsF>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <map>
#include <optional>

enum class EAppJSMethod {
    config,
    storeGetInt,
    storeSetInt,
    storeGetString,
    storeSetString,
    oauth,
    exitQoApp,
    shareFriend,
    shareTimeline,
    saveImage,
    openUrl,
};
QString methodName(EAppJSMethod method);
QString textForm(EAppJSMethod method);

class QoAppJSBridge {
public:
    using Handler = std::function<QCoro::Task<base::Value>(base::Value args)>;

    // What the bridge needs of its page view.
    struct Host {
        std::function<void()> exit;
        std::function<void(bool hideClose, bool darkBar)> configured;
        std::function<QMarginsF()> insets;
    };

    // `appId` is the package the view serves: only its documents on the local server are answered.
    QoAppJSBridge(QString appId, Host host);

    void initBridge();
    // The script that answers a message, or none when the message is dropped (wrong sender, unknown method,
    // bad arguments, failed callback).
    QCoro::Task<std::optional<QString>> handleMessage(QString message, QUrl source);
    bool acceptsSource(const QUrl& source) const;

    // Run at the creation of every document: the bridge core, the `qoapp` object and the font redirection.
    static QString injectedScript(const QString& localhost);
    // The config answer: insets, locale, query and the host's extra entries, as a JSON text.
    QString configAnswer() const;

    std::map<QString, Handler> bridgeMethods;

private:
    QString appId_;
    Host host_;
};
