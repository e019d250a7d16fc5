#pragma once
// Runs varn-run as a program and keeps its output lines, for tests of what a user of the tool sees.
#include "support/SpinUntil.h"

#include <QtCore/QProcess>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

struct RunOutput {
    int exitCode = -1;
    QStringList lines;
    bool has(const QString& line) const { return lines.contains(line); }
    bool hasPrefix(const QString& prefix) const {
        for (const QString& l : lines)
            if (l.startsWith(prefix)) return true;
        return false;
    }
};

// In the instrumented tree every run is also checked for a sanitizer's report, which goes to standard error.
inline RunOutput varnRun(const QStringList& args) {
    QProcess program;
    program.start(QStringLiteral(VARN_RUN_PROGRAM), args);
    EXPECT_TRUE(program.waitForFinished(testsupport::kHangCapMs)) << "varn-run did not end";
    RunOutput out;
    out.exitCode = program.exitCode();
    out.lines = QString::fromUtf8(program.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    EXPECT_FALSE(errors.contains(QStringLiteral("Sanitizer")) || errors.contains(QStringLiteral("runtime error:")))
        << "varn-run " << args.join(u' ').toStdString() << ":\n"
        << errors.right(8000).toStdString();
    return out;
}
