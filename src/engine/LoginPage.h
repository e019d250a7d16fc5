#pragma once
// The engine's own account layer: the phone sign-in with its temporary storage credentials, the sign-in page with
// its sign-up box, and the generic modal box. Its requests go over the background request channel.
#include "base/Value.h"
#include "engine/KitFwd.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class AliCloudOSS;

class EngineAccount {
public:
    // Signs in with a phone number and a password or a four-digit code; stores the answer as the engine's sign-in
    // record. Bad input shows its red tip and sends nothing.
    static QCoro::Task<bool> login(QString mobile, QString secret, bool isCode);
    // Fetches temporary storage credentials for the sign-in record and renews them every 30 minutes.
    static QCoro::Task<bool> getOSSToken();
    // Asks for a verification code for the phone; true when one was sent.
    static QCoro::Task<bool> sendCode(QString mobile);
    // Registers a phone account; the checks' red tips as for login.
    static QCoro::Task<bool> signUp(QString mobile, QString password, QString confirmation, QString code);

    // The client's worker of the background request channel: posts the message's data to its path through the
    // request wrapper and answers with the wrapper's result (nothing on failure).
    static void serveChannel(std::int64_t id, const base::Value& message);

    // The account service's address of an operation, test or production as the engine's environment says.
    static QString accountUrl(const QString& operation);

    static bool validMobile(const QString& mobile);
    static bool validCode(const QString& code);
    static bool validSignUpPassword(const QString& password);

    // The temporary-credential client and its object prefix after the latest success, if any.
    static const AliCloudOSS* temporaryOss();
    static std::optional<QString> temporaryPrefix();
};

struct ModalBoxAction {
    QString title;
    std::function<void(const std::function<void()>& close)> callback;
    void call(const std::function<void()>& close) const { callback(close); }
};

// A dialog titled "注册新用户" with the content, a bold button per action and "关闭" (both close with true); a tap
// outside closes it with nothing.
QCoro::Task<std::optional<bool>> showModalBox(kit::BuildContext& context, kit::WidgetRef content,
                                              std::vector<ModalBoxAction> actions);

// The engine's sign-in page; closes with {"userName", "passwordIsVerificationCode"} after a sign-in (the secret is
// not handed on: no caller needs it), with nothing through its back button.
kit::WidgetRef LoginPage();
