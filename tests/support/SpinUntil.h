#pragma once
// Waits for something that other threads bring in (answers of the local stand-in): turns the event loop in short
// real waits, runs `each` after every turn, until done() holds or a minute has passed. Each turn really waits,
// since processEvents returns at once when nothing is queued yet. The minute only ends a hang: a loaded machine or
// an instrumented build may need many seconds for what takes a fraction of one elsewhere.
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <functional>

namespace testsupport {

inline bool spinUntil(const std::function<bool()>& done, const std::function<void()>& each = {}) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < 60000) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
        if (each) each();
    }
    return done();
}

} // namespace testsupport
