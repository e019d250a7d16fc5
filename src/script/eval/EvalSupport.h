#pragma once
// What the compiled form and the tree walker of the evaluator share: failure handlers, blocks and steps.
// Internal to the evaluator.
#include "base/Clock.h"
#include "base/Value.h"
#include "script/eval/Eval.h"
#include "script/eval/ListVariableStack.h"
#include "script/eval/ScriptRunTimeLib.h"
#include "script/eval/VarnAstVisitor.h"
#include "script/parser/Ast.h"

#include <cstdint>
#include <optional>

namespace script_eval {

using base::Value;
struct Code;

inline Eval<Value> ready(Value v = {}) {
    return Eval<Value>::ready(std::move(v));
}

QString src(const dart::Node* node);
// An unsupported kind, or an absent node where `parent` expected one: a log line and a red toast, value null.
void reportUnsupported(StackTrace& trace, const dart::Node* node, const dart::Node* parent);
void reportUnsupportedText(StackTrace& trace, const QString& text);
[[noreturn]] void notBool(const Value& v);

inline bool requireBool(const Value& v) {
    if (!v.isBool()) notBool(v);
    return v.toBool();
}

// StackTrace::host in place, for the reads that ask the host on every run of their site.
inline ScriptHost& hostOf(const StackTrace& trace) {
    if (tSyncDepth) [[unlikely]]
        stopSync(true);
    return trace.app->host();
}

// Stops a run of an application that closed, or whose scripts stop for the rest of this turn of the event loop.
[[noreturn]] void haltRun(const ScriptRunTimeLib& lib);

inline void checkAlive(const StackTrace& trace) {
    if (trace.app->halted()) [[unlikely]]
        haltRun(*trace.app);
}

// Loop iterations and calls since the clock was last read.
inline thread_local int tSteps = 0;
// Whether the run's time is up; reads the clock.
bool turnDue() noexcept;
// Counts a loop iteration or call; true every so often, when the event loop should turn.
inline bool stepDue() noexcept {
    if (++tSteps < kStepsPerClockCheck) return false;
    return turnDue();
}
// Starts the time a run may take before it lets the event loop turn: at an entry point and after each turn.
void startTurn() noexcept;
// Memory the process holds: what the sanitizer's heap has handed out, else the resident pages.
std::int64_t memoryInUse() noexcept;
// After a host call, which may cost any time: when the run's time is up, the next step lets the event loop turn.
void afterHostCall() noexcept;
// The lowest stack address that evaluation may reach on this thread: steps that finish at once nest on the
// thread's stack, and a run stops with the depth report well before the stack ends.
std::uintptr_t findStackFloor();
inline thread_local std::uintptr_t tStackFloor = 0;
[[noreturn]] void stackOverflow(const StackTrace& trace, const dart::Node* node);

// Stops a run whose native stack nears its end with the depth report.
inline void checkStack(const StackTrace& trace, const dart::Node* node) {
    if (!tStackFloor) tStackFloor = findStackFloor();
    if (reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) < tStackFloor) stackOverflow(trace, node);
}

inline void openBlock(StackTrace& trace, const QString& name) {
    trace.variableStack = trace.variableStack->pushBlock(name);
}

inline void closeBlock(StackTrace& trace) {
    trace.variableStack = trace.variableStack->exeEnd();
}

// Once a run has taken a frame's time: lets the event loop turn, then goes on unless the application closed
// meanwhile. Stops a run, naming `node` (a loop or a call), that has run past its time
// without waiting for anything or taken more memory than its bound.
Eval<Value> nextTurn(VarnAstVisitor& v, const dart::Node* node = nullptr);

inline Eval<Value> loopStep(VarnAstVisitor& v, const dart::Node* node = nullptr) {
    checkAlive(v.trace);
    if (stepDue()) return nextTurn(v, node);
    return ready();
}

// After a loop body: whether the loop ends. Clears break and continue.
inline bool loopEnds(VarnAstVisitor& v) {
    if (v.isReturn) return true;
    if (v.isBreak) {
        v.isBreak = false;
        return true;
    }
    v.isContinue = false;
    return false;
}

// The tree walker, for the kinds without a compiled form and for writes through members and indexes.
Eval<Value> walkNode(VarnAstVisitor& v, const dart::Node* node, bool isSet = false, Value newData = {});
// Writes through a target node (name, member or index); other nodes are only evaluated.
Eval<Value> writeTarget(VarnAstVisitor& v, const dart::Node* target, Value value);
// A compound write: its operator (+=, -=, ??=, ++ or --) and, but for ++ and --, the right side's value.
struct TargetUpdate {
    dart::Tok op;
    Value right;
};
// Reads the target with `read`, its compiled form, and writes what the operator makes of the value. The target and
// index of an index, and the target of a member, are evaluated once, so that l[i++] += 1 counts i once. Yields the
// value read when `yieldOld` is set (x++), else what the write yields, null when nothing is written.
Eval<Value> updateTarget(VarnAstVisitor& v, const Code& read, const dart::Node* target, TargetUpdate update,
                         bool yieldOld);

// The same through an index whose target and index are both in the source and never wait, `index` its code: at once,
// without the look-ups of the general routine.
Value updateIndexNow(VarnAstVisitor& v, const Code& index, const TargetUpdate& update, bool yieldOld);

// Index reads and writes on a list or map target, with the range and index-type failures.
inline constexpr const char16_t* kIndexHead = u"访问list或map的索引出错\n";
[[noreturn]] void indexRange(std::int64_t index, std::int64_t size);
Value indexValue(const Value& target, const Value& index, bool isSet, const Value& newData);
// The failure head of a member access, a write or a read, on a plain name or an expression.
inline const char16_t* memberHead(bool isSet, bool plain) {
    static constexpr const char16_t* heads[2][2] = {{u"访问多级目标属性或方法出错\n", u"访问目标属性或方法出错\n"},
                                                    {u"设置多级目标属性或方法出错\n", u"设置目标属性或方法出错\n"}};
    return heads[isSet][plain];
}
// Adds an element's value to a map literal: a map's entries, nothing for IfNotValid, else the red toast.
void addMapElement(VarnAstVisitor& v, base::Map& map, const dart::Node* literal, const dart::Node* element,
                   const Value& value);

// Reports a failure of a handler's step; cancellation and depth pass through.
void reportCaught(VarnAstVisitor& v, const char16_t* head, const dart::Node* node, std::exception_ptr failure);

// The handler around a step that has already started and waits: its failures arrive when awaited here.
Eval<Value> guarded(VarnAstVisitor& v, const char16_t* head, const dart::Node* node, Eval<Value> step);

// The handler of a step that finishes at once: reports a failure, passes cancellation and depth on. Heads are
// literals: texts are made of them only when a failure is reported.
template <typename F> Value pureGuard(VarnAstVisitor& v, const char16_t* head, const dart::Node* node, F body) {
    try {
        return body();
    } catch (...) {
        reportCaught(v, head, node, std::current_exception());
    }
    return Value();
}

// The same handler around a step that usually finishes at once: no frame unless the step waits.
template <typename F> Eval<Value> guard(VarnAstVisitor& v, const char16_t* head, const dart::Node* node, F body) {
    std::optional<Eval<Value>> waiting;
    Value value = pureGuard(v, head, node, [&] {
        Eval<Value> step = body();
        if (step.done()) return step.await_resume();
        waiting.emplace(std::move(step));
        return Value();
    });
    if (waiting) return guarded(v, head, node, std::move(*waiting));
    return ready(std::move(value));
}

} // namespace script_eval
