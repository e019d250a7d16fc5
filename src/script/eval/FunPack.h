#pragma once
// A script function: its parameters and body in the shared syntax tree, its outer block and its binding to a
// component by name.
#include "base/Value.h"
#include "engine/RunTimeLib.h"
#include "script/eval/Eval.h"
#include "script/eval/ListVariableStack.h"

#include <QCoro/QCoroTask>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <vector>

namespace dart {
struct Node;
}
namespace script_eval {
struct Code;
}
class ScriptRunTimeLib;
class VarnAstVisitor;

inline constexpr int kMaxScriptArgs = 10;

namespace script_eval {
// Up to N items in place, constructed only as far as they are used: every call gathers its arguments in one.
template <typename T, std::size_t N> class InlineItems {
public:
    InlineItems() = default;
    InlineItems(const InlineItems&) = delete;
    InlineItems& operator=(const InlineItems&) = delete;
    ~InlineItems() {
        for (std::size_t i = 0; i < size_; ++i)
            data()[i].~T();
    }
    static constexpr std::size_t capacity() { return N; }
    // Only while size() < capacity().
    void push(T v) { new (data() + size_++) T(std::move(v)); }
    std::size_t size() const noexcept { return size_; }
    T& operator[](std::size_t i) noexcept { return data()[i]; }
    std::span<T> span() noexcept { return {data(), size_}; }
    T* data() noexcept { return reinterpret_cast<T*>(storage_); }

private:
    alignas(T) unsigned char storage_[N * sizeof(T)];
    std::size_t size_ = 0;
};

template <std::size_t N> using InlineValues = InlineItems<base::Value, N>;
} // namespace script_eval

class FunPack final : public ScriptFunction {
public:
    FunPack(BlockRef scope, std::shared_ptr<ScriptRunTimeLib> app, const dart::Node* body, base::Value codeFile,
            QString name, const dart::Node* params);

    std::vector<const dart::Node*> params;
    // Their names' numbers, 0 for a parameter without a name.
    std::vector<script_eval::Symbol> paramSymbols;
    // Whether a parameter has a default value, which is evaluated at each call.
    bool hasDefaults = false;
    const dart::Node* body;
    QString name;
    BlockRef scope;
    // Weak: the table of an application holds its functions, so a strong reference back would keep both alive
    // forever. Whoever runs holds the application; a function of an application that went is not run.
    std::weak_ptr<ScriptRunTimeLib> app;
    base::Value codeFile;
    base::Value boundComponent;
    QString event;

    // Runs the function, taking the arguments' values; missing arguments count as NoValue.blank. The caller keeps
    // the function alive until the call returns; a call that waits keeps it alive itself.
    // A non-null bound component runs this call on its behalf instead of the function's own.
    script_eval::Eval<base::Value> invoke(std::span<base::Value> args, base::Value bound = {});
    // From the engine.
    QCoro::Task<base::Value> invoke(ScriptArgs args, std::shared_ptr<Component> bound) override;
    // From host code: the result, or a PendingValue when the body waits.
    base::Value callBound(std::span<const base::Value> positional, const base::Map* named,
                          std::shared_ptr<Component> bound) override;
    QString textForm() const override;
    ScriptRunTimeLib* appObject() const noexcept { return appObject_; }

    // Whether calls hold the parameters themselves (see StackTrace::frame), decided at the first call; and how many
    // such calls are under way: the outer block ends when the last one does.
    enum class Frame : std::uint8_t { Unknown, Block, Held };
    Frame frame = Frame::Unknown;
    int framesRunning = 0;
    // Whether calls run on the native stack, without steps (see callOnStack), decided at the first call: the body
    // holds its parameters, waits for nothing but calls and writes nothing. `No` too once such a run had to stop.
    enum class OnStack : std::uint8_t { Unknown, Yes, No };
    OnStack onStack = OnStack::Unknown;
    const script_eval::Code* stackBody = nullptr;
    // The declaration, when it nests deeper than the parser follows, and the place where it does: then each call
    // reports it and runs nothing.
    const dart::Node* tooDeep = nullptr;
    std::uint32_t tooDeepOffset = 0;
    int tooDeepDepth = 0;
    void refuseTooDeep(const dart::Node* declaration, std::uint32_t offset, int depth);

private:
    // The object of `app`, used while `app` has not expired: a call that finishes at once takes no share of it.
    ScriptRunTimeLib* appObject_;
};

namespace script_eval {
// A plain call in a run on the native stack, its arguments not yet evaluated: runs a script function that can run
// there too, else stops the run.
base::Value callOnStack(const Code& call, VarnAstVisitor& v);
} // namespace script_eval

// The component that a handler name's head denotes, when it lists the event.
base::Value isCpeMethod(ScriptRunTimeLib& app, QStringView head, QStringView event);

// Calls any function value with positional arguments, whose values it may take, and waits for its result. Host
// functions of the table run with the application's call context. The callee must stay alive until the call
// returns: pass a value of the caller's own, never a variable's slot.
script_eval::Eval<base::Value> callValue(const base::Value& callee, std::span<base::Value> positional,
                                         const base::Map* named, ScriptRunTimeLib* app);
// The same for code outside the interpreter.
QCoro::Task<base::Value> callFunction(base::Value callee, std::vector<base::Value> positional);
