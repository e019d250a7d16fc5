/*
 * Starts programs through QProcess, either awaited to their end or detached, and offers a
 * recording form that starts nothing. An awaited run reports everything in its CommandResult: the
 * error text is set when the program cannot start or crashes, while a non-zero exit code alone
 * leaves it empty.
 */
#include "platform/CommandRunner.h"

#include <QCoro/QCoroProcess>
#include <QCoro/QCoroSignal>

#include <QtCore/QProcess>

using namespace Qt::Literals::StringLiterals;

namespace platform {

// The parameters are taken by value because the coroutine can outlive the caller's strings while
// it is suspended.
QCoro::Task<CommandResult> ProcessRunner::run(QString program, QStringList arguments) {
    QProcess process;
    CommandResult result;
    process.setProgram(program);
    process.setArguments(arguments);
    process.start();
    // QProcess reports a program that cannot start through its state, not through `started`.
    while (process.state() == QProcess::Starting)
        co_await qCoro(&process, &QProcess::stateChanged);
    if (process.state() != QProcess::Running) {
        result.error = u"cannot start %1: %2"_s.arg(program, process.errorString());
        co_return result;
    }
    result.started = true;
    // Minus one means no time limit, so a program that never ends keeps the caller waiting.
    co_await qCoro(process).waitForFinished(std::chrono::milliseconds{-1});
    result.output = process.readAllStandardOutput();
    result.errorOutput = process.readAllStandardError();
    // After a crash the exit code keeps its initial -1, but the output collected so far is still
    // returned.
    if (process.exitStatus() == QProcess::CrashExit) {
        result.error = u"%1 ended abnormally"_s.arg(program);
    } else {
        result.exitCode = process.exitCode();
    }
    co_return result;
}

Status ProcessRunner::startDetached(const QString& program, const QStringList& arguments,
                                    const QString& workingFolder) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingFolder);
    // A detached program that reads its input finds the end at once instead of sharing the
    // client's.
    process.setStandardInputFile(QProcess::nullDevice());
    if (!process.startDetached()) return Status::failure(u"cannot start %1: %2"_s.arg(program, process.errorString()));
    return Status::success();
}

QCoro::Task<CommandResult> RecordingRunner::run(QString program, QStringList arguments) {
    calls.push_back({program, arguments, {}, false});
    co_return nextResult;
}

Status RecordingRunner::startDetached(const QString& program, const QStringList& arguments,
                                      const QString& workingFolder) {
    calls.push_back({program, arguments, workingFolder, true});
    return nextResult.started ? Status::success() : Status::failure(nextResult.error);
}

} // namespace platform
