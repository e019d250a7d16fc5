#pragma once
// The WeChat open-platform SDK as the client sees it. The desktop has none: `AbsentWeChatSdk` reports the app
// as not installed and refuses every request, which is what callers fall back on.
#include <QCoro/QCoroTask>

#include <QtCore/QString>

#include <optional>

namespace platform {

struct WeChatPayRequest {
    QString appId;
    QString partnerId;
    QString prepayId;
    QString packageValue;
    QString nonceStr;
    qint64 timeStamp = 0;
    QString sign;
    std::optional<QString> signType;
    std::optional<QString> extData;
};

class WeChatSdk {
public:
    virtual ~WeChatSdk() = default;
    virtual QCoro::Task<bool> registerApp(QString appId, QString universalLink) = 0;
    virtual QCoro::Task<bool> isInstalled() = 0;
    // The authorisation code, or nothing when the request is refused or the user declines.
    virtual QCoro::Task<std::optional<QString>> authorise(QString scope, QString state) = 0;
    // True when the payment went through.
    virtual QCoro::Task<bool> pay(WeChatPayRequest request) = 0;
    // The user's openid, or the empty text.
    virtual QCoro::Task<QString> subscribeMessage(QString appId, int scene, QString templateId,
                                                  std::optional<QString> reserved) = 0;
};

class AbsentWeChatSdk final : public WeChatSdk {
public:
    QCoro::Task<bool> registerApp(QString appId, QString universalLink) override;
    QCoro::Task<bool> isInstalled() override;
    QCoro::Task<std::optional<QString>> authorise(QString scope, QString state) override;
    QCoro::Task<bool> pay(WeChatPayRequest request) override;
    QCoro::Task<QString> subscribeMessage(QString appId, int scene, QString templateId,
                                          std::optional<QString> reserved) override;
};

} // namespace platform
