#pragma once
// Errors that reach a callback boundary of the program (a timer, a network reply, a window event): Qt's event
// loop must never see an exception, so each boundary catches what its callback throws and sends it here. The
// program's guarded start installs a handler that logs it; without one it goes to Qt's warning output.
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <exception>
#include <functional>

namespace base {

using UncaughtHandler = std::function<void(std::exception_ptr error, const QString& where)>;

// Installs `handler` and returns the one before it; an empty handler restores the warning output.
UncaughtHandler setUncaughtHandler(UncaughtHandler handler);
// Never throws, even when the handler does.
void reportUncaught(std::exception_ptr error, QStringView where) noexcept;
// The message of a caught error: a std::exception's text, a thrown QString, or "unknown error".
QString describeError(std::exception_ptr error);

// Runs `callback`, sending what it throws to the handler.
template <typename F> void guardCallback(QStringView where, F&& callback) noexcept {
    try {
        callback();
    } catch (...) {
        reportUncaught(std::current_exception(), where);
    }
}

} // namespace base
