#pragma once
// Connects the web-application container to the host: fills its callback record at start-up with the page route,
// the loading view, locale and configuration, the key-value store shared with varn applications, further links and
// errors.
#include "host/services/IService.h"

#include <QCoro/QCoroTask>

#include <map>

class QUrl;

class QoAppService : public IService, public VarnMixin {
public:
    static constexpr const char* kName = "QoAppService";
    void onInit() override;
    // "wm_open_webview": an application opens a web application or page by its link (data.url).
    void registerVarnCallback(VarnTable& table) override;

    // An application token for a web application: the user's grant, exchanged at the address its page names,
    // which must be one of the platform's hosts. Kept for the run once issued.
    QCoro::Task<QString> onOauth(QString address, QString appId);
    // Saves an image (any format Qt reads) as a JPEG in the user's pictures folder.
    QCoro::Task<bool> onSaveImage(QByteArray image);
    // Addresses that may receive the user's credentials: the configured API hosts and the platform's domain.
    static bool platformTokenHost(const QUrl& address);
    // Where saved images go; tests point it elsewhere.
    QString picturesFolder;

    // Where a web application's entry was kept while each package had a namespace of its own: still read, until
    // the package writes the key again.
    static QString ownStoreKey(const QString& appId, const QString& key);

    std::map<QString, QString> webAppTokens;
    // The user access token the cached application tokens were issued under: another user starts afresh.
    QString webAppTokensUser;
};
