#pragma once
// Waits in tests for what other threads and processes bring in (answers of the local stand-in, frames from timers,
// a program's end). Every such wait has one cap, kHangCapMs, which only ends a hang: it lies far above what the
// slowest machine needs (an instrumented build on a loaded machine takes many times what a quiet one does) and below
// a test entry's own time limit, so that a hang fails with the test's message rather than the entry's timeout.
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <functional>

namespace testsupport {

inline constexpr int kHangCapMs = 300000;

// Turns the event loop in short real waits, runs `each` after every turn, until done() holds or the cap has passed.
// Each turn really waits, since processEvents returns at once when nothing is queued yet.
inline bool spinUntil(const std::function<bool()>& done, const std::function<void()>& each = {}, int turnMs = 5) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < kHangCapMs) {
        QEventLoop loop;
        QTimer::singleShot(turnMs, &loop, &QEventLoop::quit);
        loop.exec();
        if (each) each();
    }
    return done();
}

} // namespace testsupport
