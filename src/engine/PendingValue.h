#pragma once
// The result of a call that completes later: component methods that wait hand it to the interpreter, which awaits
// it before the call yields.
#include "base/Async.h"
#include "base/Value.h"

#include <functional>
#include <span>

class PendingValue final : public base::HostObject {
public:
    explicit PendingValue(base::Completer<base::Value> completer)
        : completer(std::move(completer)) {}
    QString typeName() const override;

    base::Completer<base::Value> completer;
};

// A script-callable method of a component over its positional arguments.
base::Ref<base::Function> methodFunction(std::function<base::Value(std::span<const base::Value>)> body);
// The same for a method that waits: the call gives its result at once when the task ends without waiting, else a
// PendingValue.
base::Ref<base::Function> asyncMethodFunction(std::function<QCoro::Task<base::Value>(std::vector<base::Value>)> body);
// Argument `i`, null when absent or not supplied.
base::Value methodArg(std::span<const base::Value> args, std::size_t i);
