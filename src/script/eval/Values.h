#pragma once
// The interpreter's own marker values and the pending result of a call that completes later. The unsupplied
// argument is the engine's NoValue.
#include "base/Async.h"
#include "base/Value.h"
#include "engine/NoValue.h"

// The value of a collection `if` without `else` whose condition is false; collections leave it out.
class IfNotValid final : public base::HostObject {
public:
    QString typeName() const override;
    static base::Value make();
    static bool is(const base::Value& v);
};

// A result that arrives later; the evaluator awaits it before the call yields.
class PendingValue final : public base::HostObject {
public:
    explicit PendingValue(base::Completer<base::Value> completer)
        : completer(std::move(completer)) {}
    QString typeName() const override;

    base::Completer<base::Value> completer;
};
