#pragma once
// Runs a coroutine task to completion on the Qt event loop, for tests.
#include <QCoro/QCoroTask>

#include <QtCore/QEventLoop>

#include <optional>
#include <utility>

namespace testing_support {

template <typename T> T runTask(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
}

inline void runTask(QCoro::Task<void> task) {
    QCoro::waitFor(std::move(task));
}

} // namespace testing_support
