/*
 * Every request completes without waiting and ignores its arguments, answering false, no code or
 * an empty text, so a caller that awaits it goes straight on.
 */
#include "platform/WeChatSdk.h"

namespace platform {

QCoro::Task<bool> AbsentWeChatSdk::registerApp(QString, QString) {
    co_return false;
}

QCoro::Task<bool> AbsentWeChatSdk::isInstalled() {
    co_return false;
}

QCoro::Task<std::optional<QString>> AbsentWeChatSdk::authorise(QString, QString) {
    co_return std::nullopt;
}

QCoro::Task<bool> AbsentWeChatSdk::pay(WeChatPayRequest) {
    co_return false;
}

QCoro::Task<QString> AbsentWeChatSdk::subscribeMessage(QString, int, QString, std::optional<QString>) {
    co_return QString();
}

} // namespace platform
