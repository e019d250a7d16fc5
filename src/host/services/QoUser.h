#pragma once
// The account service: the sign-in information of the sign-in application, the guide answer of the welcome
// application and the organisation user the platform answers for them; sign-in and sign-out flows.
#include "base/Async.h"
#include "host/services/IService.h"
#include "host/services/UserRecords.h"

#include <QtCore/QHash>

#include <functional>

// A completion signal carried in route arguments (the re-sign-in page completes it).
class CompleterObject : public base::HostObject {
public:
    explicit CompleterObject(base::Completer<void> c)
        : completer(std::move(c)) {}
    // The page that was to answer went without answering: whoever waits goes on.
    ~CompleterObject() override { completer.complete(); }
    QString typeName() const override { return QStringLiteral("Completer"); }
    base::Completer<void> completer;
};

class QoUser : public IService, public VarnMixin {
public:
    static constexpr const char* kName = "QoUser";
    static QoUser& it();

    // The box keys of the stored sign-in and guide information (MD5 of their names).
    static QString tqInfoKey();
    static QString guideInfoKey();

    // The whole sign-in: true when the organisation user was loaded. `expired`: the stored sign-in has lapsed.
    QCoro::Task<bool> login(bool expired);
    QCoro::Task<bool> loginUser(base::Value info, base::Value organization);
    // Completes once the re-sign-in has reached the home page.
    QCoro::Task<void> logout(bool outTqInfo = true, bool outGuideInfo = true);

    // The application token of `appid`, cached for the run (emptied at sign-out); null when any step fails.
    QCoro::Task<base::Value> _fuOauth(QString appid, base::Value router, base::Value version);
    // Choose another organisation identity; the re-sign-in then uses the kept sign-in information.
    QCoro::Task<void> switchIdentity();
    // Leave experience or trusteeship mode, or sign out in neither.
    QCoro::Task<void> personalCenterExit();

    // The account service's initial organisation user: an empty role with attribute 0.
    static TQUserInfo emptyUserInfo();

    // Services that follow the signed-in user (the menu) hear of each sign-in with the organisation user's answer.
    using SignedInListener = std::function<void(const base::Value& userMap)>;
    static int addSignedInListener(SignedInListener listener);
    static void removeSignedInListener(int token);

    bool isExperience() const;
    bool isTrusteeship() const;

    void registerVarnCallback(VarnTable& table) override;

    base::Value info;
    QString token;
    bool loggingOut = false;
    base::Value userMap = base::Value::map();
    TQUserInfo userInfo = emptyUserInfo();
    base::Value stores = base::Value::list();
    QHash<QString, QString> oauthTokens;
};
