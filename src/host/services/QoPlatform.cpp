#include "host/services/QoPlatform.h"

QoPlatform& QoPlatform::it() {
    return ServiceLocator::get<QoPlatform>();
}

QCoro::Task<void> QoPlatform::requestPermission() {
    co_return;
}

QCoro::Task<bool> QoPlatform::patch() {
    co_return false;
}

QCoro::Task<bool> QoPlatform::versionCheck(std::function<QCoro::Task<void>(QString, QString)>,
                                           std::function<void(QString)>) {
    co_return false;
}
