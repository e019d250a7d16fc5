#pragma once
// One evaluation run over the syntax tree, and the dispatch that evaluates a node of any kind.
#include "base/Value.h"
#include "script/eval/Eval.h"
#include "script/eval/StackTrace.h"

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
// Script calls now under way on this thread.
inline thread_local int tCallDepth = 0;
} // namespace script_eval

// Counts one script call under way for its lifetime; throws DepthExceeded at the bound.
class CallDepth {
public:
    CallDepth(StackTrace& trace, const dart::Node* node);
    CallDepth(const CallDepth&) = delete;
    CallDepth& operator=(const CallDepth&) = delete;
    ~CallDepth();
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
