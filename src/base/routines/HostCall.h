#pragma once
// The call convention of host functions: typed positional parameters, required ones first, then optional ones with
// defaults. A call with a wrong count, a named argument or a wrong type fails before the routine runs; routines
// fail by throwing HostCallError. A routine is either synchronous or returns a task that the caller awaits.
#include "base/Clock.h"
#include "base/Value.h"

#include <QCoro/QCoroTask>

#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace script {

// A failed call; the message is the failure's own text in the interpreter's call-failure report.
class HostCallError : public std::runtime_error {
public:
    explicit HostCallError(const QString& message);
    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

class CallResult;

// What a routine may reach of its surroundings; the interpreter supplies one per application.
class CallContext {
public:
    virtual ~CallContext() = default;
    // The text toast of the toast service; kind "e" is red, "w" orange.
    virtual void tips(const base::Value& content, const QString& kind) = 0;
    // Calls a function value (a script function completes later) and yields its result.
    virtual QCoro::Task<base::Value> callFunction(base::Value function, std::vector<base::Value> args);
    // The same, with the result at once when the call finishes without waiting: a routine that calls a function
    // per element costs no task per call then.
    virtual CallResult callFunctionNow(const base::Value& function, std::span<const base::Value> args);
    virtual base::Clock& clock();
    // A uniform integer in [0, bound), 0 < bound <= 2^32.
    virtual std::int64_t randomBelow(std::int64_t bound);
    // The locale of date patterns.
    virtual QString formatLocale() const;

    // The context that plain Function::call uses, set by ContextScope.
    static CallContext* current() noexcept;

    class ContextScope {
    public:
        explicit ContextScope(CallContext& context);
        ContextScope(const ContextScope&) = delete;
        ContextScope& operator=(const ContextScope&) = delete;
        ~ContextScope();

    private:
        CallContext* previous_;
    };
};

// The arguments of one call after defaults are filled in: always one value per parameter.
class Args {
public:
    static constexpr int kMax = 13;
    const base::Value& operator[](int i) const noexcept { return values_[static_cast<std::size_t>(i)]; }
    base::Value& operator[](int i) noexcept { return values_[static_cast<std::size_t>(i)]; }
    int size() const noexcept { return size_; }
    void resize(int n) noexcept { size_ = n; }

private:
    std::array<base::Value, kMax> values_;
    int size_ = 0;
};

enum class ParamType : std::uint8_t {
    Dynamic,
    Bool,
    Int,
    Double,
    Num,
    String,
    List,
    Map,
    Function,
    DateTime,
    Duration
};

struct Param {
    QString name;
    ParamType type = ParamType::Dynamic;
    bool nullable = true;
    bool optional = false;
    base::Value defaultValue;
};

// Parameters read from a declaration such as "String text, int count, [bool sign = false]".
class Signature {
public:
    Signature() = default;
    explicit Signature(const char* declaration);

    const std::vector<Param>& params() const noexcept { return params_; }
    int required() const noexcept { return required_; }
    // "(String text, int count, [bool sign = false])".
    QString text() const;

    // Fills args from the call, or throws HostCallError naming the function.
    void bind(const QString& name, std::span<const base::Value> positional, const base::Map* named, Args& args) const;

private:
    std::vector<Param> params_;
    int required_ = 0;
};

class CallResult {
public:
    CallResult(base::Value value) noexcept
        : value_(std::move(value)) {}
    CallResult(QCoro::Task<base::Value>&& pending)
        : pending_(std::move(pending)) {}

    bool isPending() const noexcept { return pending_.has_value(); }
    // The value of a synchronous call.
    const base::Value& value() const noexcept { return value_; }
    base::Value takeValue() noexcept { return std::move(value_); }
    // The task of a pending call, to be awaited once.
    QCoro::Task<base::Value> takePending() { return std::move(*pending_); }

private:
    base::Value value_;
    std::optional<QCoro::Task<base::Value>> pending_;
};

using SyncRoutine = base::Value (*)(CallContext&, const Args&);
using AsyncRoutine = QCoro::Task<base::Value> (*)(CallContext&, Args);

// One routine of a family, as the families declare them. Without a routine the entry fails every call as not
// available yet.
struct RoutineDef {
    const char* name;
    const char* signature;
    SyncRoutine sync = nullptr;
    AsyncRoutine async = nullptr;
};

// A host routine as a function value; aliases share one object.
class HostFunction final : public base::Function {
public:
    HostFunction(QString name, Signature signature, SyncRoutine sync, AsyncRoutine async);

    const QString& name() const noexcept { return name_; }
    const Signature& signature() const noexcept { return signature_; }
    // False for an entry whose service comes later.
    bool isAvailable() const noexcept { return sync_ != nullptr || async_ != nullptr; }

    // Checks the arguments, then runs the routine. Throws HostCallError.
    CallResult invoke(CallContext& context, std::span<const base::Value> positional,
                      const base::Map* named = nullptr) const;

    QString textForm() const override;
    // Runs synchronous routines with CallContext::current(); a pending routine fails here.
    base::Value call(std::span<const base::Value> positional, const base::Map* named = nullptr) override;

private:
    QString name_;
    Signature signature_;
    SyncRoutine sync_;
    AsyncRoutine async_;
};

// Calls a host function value or any other function value; throws HostCallError for a value that is no function.
CallResult invokeValue(CallContext& context, const QString& name, const base::Value& callee,
                       std::span<const base::Value> positional, const base::Map* named = nullptr);

// Helpers that routines share.
[[noreturn]] void failCall(const QString& message);
// "RangeError (what): Invalid value: Not in inclusive range low..high: value".
[[noreturn]] void failRange(const char* what, std::int64_t value, std::int64_t low, std::int64_t high);

} // namespace script
