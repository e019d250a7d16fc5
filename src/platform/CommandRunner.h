#pragma once
// Runs other programs with an argument list; there is no shell, so no argument can turn into a command.
#include "platform/Status.h"

#include <QCoro/QCoroTask>

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

namespace platform {

struct CommandResult {
    bool started = false;
    int exitCode = -1;
    QByteArray output;
    QByteArray errorOutput;
    QString error;
};

class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    // Runs the program to its end.
    virtual QCoro::Task<CommandResult> run(QString program, QStringList arguments) = 0;
    // Starts the program and leaves it running on its own (the update batch outlives the client).
    virtual Status startDetached(const QString& program, const QStringList& arguments,
                                 const QString& workingFolder = {}) = 0;
};

class ProcessRunner final : public CommandRunner {
public:
    QCoro::Task<CommandResult> run(QString program, QStringList arguments) override;
    Status startDetached(const QString& program, const QStringList& arguments,
                         const QString& workingFolder = {}) override;
};

// Test stand-in: records every call and answers with `nextResult`.
class RecordingRunner final : public CommandRunner {
public:
    struct Call {
        QString program;
        QStringList arguments;
        QString workingFolder;
        bool detached = false;
    };
    std::vector<Call> calls;
    CommandResult nextResult{true, 0, {}, {}, {}};

    QCoro::Task<CommandResult> run(QString program, QStringList arguments) override;
    Status startDetached(const QString& program, const QStringList& arguments,
                         const QString& workingFolder = {}) override;
};

} // namespace platform
