/*
 * Wraps C++ callables as script functions, one kind over a plain body and one over a coroutine.
 * The coroutine kind starts its task at once and looks whether a result is already there: if so it
 * returns the value itself, otherwise a PendingValue whose completer the task settles later.
 */
#include "engine/PendingValue.h"

#include "engine/NoValue.h"
#include "norm/TqNorm.h"

#include <memory>

using base::Value;

namespace {

class SpanMethod final : public base::Function {
public:
    explicit SpanMethod(std::function<Value(std::span<const Value>)> body)
        : body_(std::move(body)) {}
    Value call(std::span<const Value> positional, const base::Map*) override { return body_(positional); }

private:
    std::function<Value(std::span<const Value>)> body_;
};

// A success fills both outputs, since the caller may look at either. A failure goes to the
// completer alone: `early` stays empty, so even an immediate error reaches the script through a
// PendingValue.
QCoro::Task<void> settlePending(QCoro::Task<Value> task, std::shared_ptr<std::optional<Value>> early,
                                base::Completer<Value> completer) {
    Value result;
    try {
        result = co_await std::move(task);
    } catch (...) {
        completer.fail(std::current_exception());
        co_return;
    }
    *early = result;
    completer.complete(std::move(result));
}

class AsyncMethod final : public base::Function {
public:
    explicit AsyncMethod(std::function<QCoro::Task<Value>(std::vector<Value>)> body)
        : body_(std::move(body)) {}
    Value call(std::span<const Value> positional, const base::Map*) override {
        base::Completer<Value> completer;
        auto early = std::make_shared<std::optional<Value>>();
        // The arguments are copied into a vector because the span is only borrowed for this call,
        // while the task may go on after it.
        TqNorm::spawn(settlePending(body_(std::vector<Value>(positional.begin(), positional.end())), early, completer));
        if (*early) return **early;
        return Value(base::Ref<base::HostObject>(new PendingValue(completer)));
    }

private:
    std::function<QCoro::Task<Value>(std::vector<Value>)> body_;
};

} // namespace

QString PendingValue::typeName() const {
    return QStringLiteral("Future<dynamic>");
}

base::Ref<base::Function> methodFunction(std::function<Value(std::span<const Value>)> body) {
    return base::Ref<base::Function>(new SpanMethod(std::move(body)));
}

base::Ref<base::Function> asyncMethodFunction(std::function<QCoro::Task<Value>(std::vector<Value>)> body) {
    return base::Ref<base::Function>(new AsyncMethod(std::move(body)));
}

Value methodArg(std::span<const Value> args, std::size_t i) {
    // A blank counts as absent, so a body tests for null alone.
    if (i >= args.size() || NoValue::isBlank(args[i])) return {};
    return args[i];
}
