#pragma once
// The call frame of an evaluation run, the error position of a failing node and the failures of scripts.
#include "base/Value.h"
#include "script/eval/ListVariableStack.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

#include <exception>
#include <memory>
#include <optional>

namespace dart {
struct Node;
}
class ScriptRunTimeLib;
class ScriptHost;

struct StackTrace {
    BlockRef variableStack;
    // Kept alive by whoever runs: the function being called, or the entry point's caller.
    ScriptRunTimeLib* app;
    base::Value codeFile;
    base::Value triggerComponent;
    // Null when the run has no trigger method.
    QString triggerMethod;
    // The parameters of a call whose body declares nothing, held by the call instead of a block: any of these names
    // read or written in the body is the parameter.
    VariableStack* frame = nullptr;
    std::uint32_t frameSize = 0;

    VariableStack* frameVariable(script_eval::Symbol symbol) const noexcept {
        for (std::uint32_t i = 0; i < frameSize; ++i)
            if (frame[i].symbol == symbol) return &frame[i];
        return nullptr;
    }

    ScriptHost& host() const;
    // The error position of the node; `at`, an offset in its source, names the place within it that a report
    // speaks of, so that the report and its position give one line.
    QString getErrInfo(const dart::Node* node, std::optional<std::uint32_t> at = std::nullopt) const;
};

class ErrInfo {
public:
    ErrInfo(const ScriptHost& host, base::Value codeFile, base::Value triggerComponent, QString triggerMethod,
            const dart::Node* node, std::optional<std::uint32_t> at = std::nullopt);
    // {"codeFileName", "componentTriggers", "componentMethodTriggers", "line"}.
    QString toString() const;

    base::Value codeFile;
    base::Value triggerComponent;
    QString triggerMethod;
    int line = 1;
    const dart::Node* node;

private:
    const ScriptHost& host_;
};

// A failure of a script step; reporting handlers show its text, and so does the log of a failure that escapes
// every script handler.
class ScriptFailure : public std::exception {
public:
    explicit ScriptFailure(QString text)
        : text_(std::move(text))
        , utf8_(text_.toUtf8()) {}
    const QString& text() const noexcept { return text_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString text_;
    QByteArray utf8_;
};

// The run's application was closed: the run stops quietly.
class RunCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "run cancelled"; }
};

// Too deep a nesting of calls or expressions. No handler below the run's entry reports it, so that a deep recursion
// shows one report instead of one per level.
class DepthExceeded : public std::exception {
public:
    explicit DepthExceeded(QString report)
        : report_(std::move(report)) {}
    const QString& report() const noexcept { return report_; }
    const char* what() const noexcept override { return "evaluation too deep"; }

private:
    QString report_;
};

// A run stopped for computing past its bound without waiting: reported at its entry, as a depth failure is.
class RunawayStopped final : public DepthExceeded {
public:
    using DepthExceeded::DepthExceeded;
};

// A run that computed beside one stopped past the bound, stopped with it: that run's one report says it for all.
class StoppedAlong final : public RunCancelled {
public:
    const char* what() const noexcept override { return "run stopped along with a runaway"; }
};

// A call run on the native stack met what it cannot do there: a wait, a turn of the event loop, a report, a host
// call. Such a run changes nothing outside its own calls, so the call where it began drops it and runs again by
// steps. Not a std::exception: no handler reports it.
class SyncStop {};

namespace script_eval {
// Calls now running on the native stack.
inline thread_local int tSyncDepth = 0;
// Stops them; `blame` keeps the innermost function from running so again.
[[noreturn]] void stopSync(bool blame);
} // namespace script_eval

// The text of any failure for reports.
QString failureText(const std::exception& e);
// The one report of a run that ran out of memory; itself fails quietly when even the report cannot be made.
void reportOutOfMemory(ScriptHost& host) noexcept;
