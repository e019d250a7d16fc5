#pragma once
// Runs a coroutine task to completion on the Qt event loop, for tests. An exception the task throws is rethrown
// here (QCoro's own waitFor would never return in that case).
#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <utility>

namespace testing_support {

namespace detail {

template <typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::optional<T>* result, std::exception_ptr* error) {
    try {
        result->emplace(co_await std::move(task));
    } catch (...) {
        *error = std::current_exception();
    }
}

inline QCoro::Task<void> capture(QCoro::Task<void> task, std::exception_ptr* error) {
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
}

} // namespace detail

template <typename T> T runTask(QCoro::Task<T> task) {
    std::optional<T> result;
    std::exception_ptr error;
    QCoro::waitFor(detail::capture(std::move(task), &result, &error));
    if (error) std::rethrow_exception(error);
    return std::move(*result);
}

inline void runTask(QCoro::Task<void> task) {
    std::exception_ptr error;
    QCoro::waitFor(detail::capture(std::move(task), &error));
    if (error) std::rethrow_exception(error);
}

} // namespace testing_support
