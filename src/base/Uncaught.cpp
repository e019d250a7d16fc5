/*
 * Keeps one process-wide handler for exceptions caught at callback boundaries and passes each
 * report to it, or to Qt's warning output as text made by describeError while the slot is empty.
 */
#include "base/Uncaught.h"

#include <QtCore/QDebug>

#include <utility>

namespace base {
namespace {
UncaughtHandler& handlerSlot() {
    static UncaughtHandler handler;
    return handler;
}
} // namespace

UncaughtHandler setUncaughtHandler(UncaughtHandler handler) {
    return std::exchange(handlerSlot(), std::move(handler));
}

QString describeError(std::exception_ptr error) {
    try {
        // The pointer must hold an exception, since rethrowing a null one is undefined; the
        // rethrow lets the catch clauses sort it by type.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (const QString& e) {
        return e;
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void reportUncaught(std::exception_ptr error, QStringView where) noexcept {
    try {
        if (const UncaughtHandler& handler = handlerSlot()) {
            handler(error, where.toString());
            return;
        }
        qWarning().noquote() << "uncaught error in" << where << ":" << describeError(error);
    } catch (...) {
        // Nothing is left to tell; the program goes on.
    }
}

} // namespace base
