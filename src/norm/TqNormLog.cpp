/*
 * Keeps an in-memory log, newest entry first, and feeds it from direct prints, Qt's own messages
 * and errors nobody caught. Each source ends in printLog, which masks the value, folds or inserts
 * it, and then publishes a fresh immutable list to the listeners. Nothing locks the shared state,
 * so it belongs to one thread, and Qt messages from other threads are queued to it. run has to
 * come first, since it installs the handlers before calling the program's root.
 */
#include "norm/TqNorm.h"

#include "base/Clock.h"
#include "base/Json.h"
#include "base/TextForm.h"
#include "base/Uncaught.h"
#include "kit/foundation/KitErrors.h"
#include "norm/SecretMask.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtCore/QtGlobal>

#include <map>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

struct LogState {
    std::vector<Log> entries;
    // Starts as an empty list rather than null, so readers can dereference it before anything is
    // logged.
    TqNorm::LogList published = std::make_shared<const std::vector<Log>>();
    std::map<int, std::function<void(const TqNorm::LogList&)>> listeners;
    int nextListener = 1;
};

LogState& logState() {
    static LogState state;
    return state;
}

// Copies the entries into a new list instead of changing the old one, so a view still holding an
// earlier list keeps it intact. A listener removed during the round can still be called once more,
// from the copy.
void publish() {
    auto& state = logState();
    state.published = std::make_shared<const std::vector<Log>>(state.entries);
    // A listener may remove itself while being told.
    const auto listeners = state.listeners;
    for (const auto& [id, listener] : listeners)
        listener(state.published);
}

void routeQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    const bool error = type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg;
    const std::uint32_t color = error ? logColor::red : logColor::black;
    // The log lives on the UI thread; messages of other threads are handed over to it.
    auto* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(app, [message, color] { TqNorm::printLog(message, color); }, Qt::QueuedConnection);
        return;
    }
    // A message raised while logging one must not log again.
    static bool routing = false;
    // This drops the nested message, which would otherwise recurse through printLog and its
    // listeners.
    if (routing) return;
    routing = true;
    TqNorm::printLog(message, color);
    routing = false;
}

// Takes the task by value so that the coroutine frame owns it until it finishes; the caller of
// spawn keeps nothing.
QCoro::Task<void> guarded(QCoro::Task<void> task) {
    try {
        co_await std::move(task);
    } catch (...) {
        TqNorm::reportUncaught(std::current_exception());
    }
}

} // namespace

std::int64_t TqNorm::printErrMaxNum = 500;

void TqNorm::printLog(const base::Value& value, std::uint32_t color) {
    auto& entries = logState().entries;
    const base::Value masked = secretMask::maskValue(value);
    // Compares the text forms with the newest entry only, so A, A, B, A gives three entries, not
    // two.
    if (!entries.empty() && base::textForm(entries.front().log) == base::textForm(masked)) {
        entries.front().num += 1;
        entries.front().updateTime();
        publish();
        return;
    }
    Log entry;
    entry.color = color;
    entry.log = masked;
    entry.updateTime();
    entries.insert(entries.begin(), std::move(entry));
    // A call adds at most one entry, so a single pop is enough: with the limit at 500, the 501st
    // entry pushes out the oldest.
    if (static_cast<std::int64_t>(entries.size()) > printErrMaxNum) entries.pop_back();
    publish();
}

void TqNorm::print(const base::Value& value) {
    printLog(value, logColor::black);
}

void TqNorm::reportUncaught(const QString& error, const QString& stackTrace) {
    printLog(u"拦截到错误\r\n"_s + error + u"\r\n"_s + stackTrace, logColor::red);
}

void TqNorm::reportUncaught(std::exception_ptr error) {
    reportUncaught(base::describeError(error));
}

TqNorm::LogList TqNorm::printLogList() {
    return logState().published;
}

int TqNorm::addPrintLogListener(std::function<void(const LogList&)> listener) {
    auto& state = logState();
    const int id = state.nextListener++;
    state.listeners.emplace(id, std::move(listener));
    return id;
}

void TqNorm::removePrintLogListener(int id) {
    logState().listeners.erase(id);
}

void TqNorm::clearPrintLog() {
    logState().entries.clear();
    publish();
}

void TqNorm::run(const std::function<void()>& root) {
    printErrMaxNum = 500;
    qInstallMessageHandler(routeQtMessage);
    // Errors the toolkit caught (a view whose build threw) go to the log in red, as uncaught ones do.
    static const int kitErrorListener = kit::KitErrors::addListener(
        [](const kit::KitErrorDetails& d) { reportUncaught(d.context + u": "_s + d.message); });
    (void)kitErrorListener;
    // So do the errors that timers, replies and window events threw.
    base::setUncaughtHandler([](std::exception_ptr error, const QString& where) {
        reportUncaught(where + u": "_s + base::describeError(error));
    });
    try {
        root();
    } catch (...) {
        reportUncaught(std::current_exception());
    }
}

void TqNorm::spawn(QCoro::Task<void> task) {
    guarded(std::move(task));
}

JsonParseStatus TqNorm::jsonDecodeTry(QStringView text) {
    auto result = base::jsonDecodeTry(text);
    // On failure the data is an empty Value, so callers must look at the success flag first.
    return {result.success, result.success ? result.data : base::Value()};
}

JsonParseStatus TqNorm::jsonEncodeTry(const base::Value& value) {
    auto result = base::jsonEncodeTry(value);
    return {result.success, result.success ? result.data : base::Value()};
}
