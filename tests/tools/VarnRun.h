#pragma once
// Runs varn-run as a program and keeps its output lines, for tests of what a user of the tool sees.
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

inline RunOutput varnRun(const QStringList& args, int timeoutMs = 60000) {
    QProcess program;
    program.start(QStringLiteral(VARN_RUN_PROGRAM), args);
    EXPECT_TRUE(program.waitForFinished(timeoutMs));
    RunOutput out;
    out.exitCode = program.exitCode();
    out.lines = QString::fromUtf8(program.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return out;
}
