#pragma once
// One evaluation run over the syntax tree, and the dispatch that evaluates a node of any kind.
#include "base/Value.h"
#include "script/eval/Eval.h"
#include "script/eval/StackTrace.h"

#include <cstdint>
#include <memory>

namespace dart {
struct Node;
struct TooDeep;
} // namespace dart

class VarnAstVisitor {
public:
    explicit VarnAstVisitor(StackTrace trace)
        : trace(std::move(trace)) {}
    // A call's run, its frame made in place.
    VarnAstVisitor(BlockRef block, ScriptRunTimeLib* app, const base::Value& codeFile, base::Value triggerComponent,
                   const QString& triggerMethod)
        : trace{std::move(block), app, codeFile, std::move(triggerComponent), triggerMethod} {}

    StackTrace trace;
    bool isReturn = false;
    bool isBreak = false;
    bool isContinue = false;
    base::Value returnValue;
    // The script function whose call on the native stack this run is, else null.
    const void* function = nullptr;
};

// Nesting of script calls at which a call fails with "Stack Overflow"; source nesting is bounded by the parser.
inline constexpr int kMaxEvalDepth = 400;

namespace script_eval {
// Script calls under way in the run that computes now (and the runs it was started from, on the native stack).
inline thread_local int tCallDepth = 0;

// One run of scripts: what an entry point (an event, a timer's call, a script's top level) started, until it ends,
// across its turns of the event loop and its waits. A run that steps aside takes its calls with it, so that runs
// side by side never add up to a depth that none of them has.
struct RunState {
    // The run that computed when this one's stretch began, current again when it steps aside.
    RunState* outer = nullptr;
    // tCallDepth when this run's stretch began, and its own calls under way while it stands aside.
    int depthBase = 0;
    int ownDepth = 0;
    // The spell of computing it has joined (ScriptRunTimeLib::Spell), 0 while it has not computed for a turn since
    // it last waited.
    std::weak_ptr<ScriptRunTimeLib> lib;
    std::uint64_t spellId = 0;
    // Memory in use at its first turn since it last waited, -1 before, and what it may take beyond that.
    std::int64_t baseBytes = -1;
    std::int64_t memoryBytes = 0;
    // Tells this run from a later one in the same place: a host routine may let go of a call of the run after
    // the run has ended.
    std::uint64_t serial = 0;
};
// The run that computes now; null outside every run.
inline thread_local RunState* tRun = nullptr;

// An entry point's run, current for the scope's life: its time starts here.
class RunScope {
public:
    // `lib`, when known, gives the run its memory bound before its first turn.
    explicit RunScope(const ScriptRunTimeLib* lib = nullptr);
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;
    ~RunScope();
    // Kept in a pool, so that a call let go of after its run ended can still tell.
    RunState& state;
};

// Before a turn of the event loop or a wait: the current run steps aside, its calls with it, and the run it
// started from computes again. A wait ends its spell of computing. Yields the run, null outside every run.
RunState* stepAside(bool waits) noexcept;
// After the turn or the wait: the run computes again on top of whatever resumed it.
void stepBack(RunState* run) noexcept;
// Before the current run makes a value of `bytes`: stops it when that would take it past its memory bound, so that
// a text doubled again and again stops at the bound instead of at twice it.
void reserveMemory(std::int64_t bytes);
} // namespace script_eval

// Counts one script call under way for its lifetime; throws DepthExceeded at the bound.
class CallDepth {
public:
    CallDepth(StackTrace& trace, const dart::Node* node);
    CallDepth(const CallDepth&) = delete;
    CallDepth& operator=(const CallDepth&) = delete;
    ~CallDepth();

private:
    // The run it counts in: a call ended while its run stands aside leaves that run's own count, and one ended
    // after its run leaves nothing, since its run took its count along.
    script_eval::RunState* run_;
    std::uint64_t serial_;
};
// A long script lets the event loop turn once it has run for a frame's time, so that it never freezes the client;
// the clock is read every few loop iterations and calls, and after every host call, which may cost any time.
inline constexpr int kStepsPerClockCheck = 16;
inline constexpr int kTurnAfterMs = 16;

script_eval::Eval<base::Value> getAstTypeValue(VarnAstVisitor& visitor, const dart::Node* node,
                                               bool isInitializer = false, bool isSet = false,
                                               base::Value newData = {});

// Names and members (reads yield the value, writes and declarations null).
base::Value getOrSetIdentifierValue(QStringView name, StackTrace& trace, const dart::Node* node,
                                    bool isInitializer = false, bool isSet = false, base::Value newData = {});
// The same for a name's interned number.
base::Value identifierValue(script_eval::Symbol symbol, QStringView name, StackTrace& trace, const dart::Node* node,
                            bool isInitializer = false, bool isSet = false, base::Value newData = {});
// A name that no variable block holds: the run-time table, then components by alias and by id.
base::Value outerIdentifierValue(script_eval::Symbol symbol, QStringView name, StackTrace& trace,
                                 const dart::Node* node, bool isSet = false, base::Value newData = {});
// A member of a value; `symbol` is the name's interned number, or 0 when not known.
base::Value getOrSetTargetIdentifierValue(const base::Value& target, const QString& name, StackTrace& trace,
                                          const dart::Node* node, bool isSet = false, base::Value newData = {},
                                          bool nullSafe = false, script_eval::Symbol symbol = 0);

// The red failure report of a handler: head, source, failure text and error position.
// `at`: the offset of the place that the failure's text names by its line, which the error position then gives too.
void reportFailure(StackTrace& trace, QStringView head, const dart::Node* node, const QString& failure,
                   std::optional<std::uint32_t> at = std::nullopt);
// Code that nests deeper than the parser follows (`at`, the place in its source): it is not run, and this red report
// names the bound and the line instead.
void reportTooDeep(StackTrace& trace, const dart::Node* node, const dart::TooDeep& at);
// Script calls now under way on this thread.
int evalDepth() noexcept;
