#pragma once
// Script functions as the callbacks of kit views: each call starts a run and returns at once; the view neither
// waits for the run nor sees its result.
#include "engine/ComponentEvents.h"

#include <functional>

namespace component_events {

// A callback without arguments; empty when no function is bound, so that the view stays disabled.
std::function<void()> noArgs(base::Ref<ScriptFunction> fn);

// A callback whose one argument reaches the script as `convert` makes it.
template <typename Arg, typename Convert>
std::function<void(const Arg&)> oneArg(base::Ref<ScriptFunction> fn, Convert convert) {
    if (!fn) return {};
    return [fn = std::move(fn), convert = std::move(convert)](const Arg& a) {
        const base::Value value = convert(a);
        invokeDetached(fn, scriptArgs(std::span<const base::Value>(&value, 1)));
    };
}

// A toolkit record handed to a script unchanged: scripts hold it and pass it on, but read nothing from it.
template <typename T> class HostRecord final : public base::HostObject {
public:
    HostRecord(T record, QString typeName)
        : record(std::move(record))
        , typeName_(std::move(typeName)) {}
    static base::Value make(T record, const QString& typeName) {
        return base::Value(base::Ref<base::HostObject>(new HostRecord(std::move(record), typeName)));
    }
    QString typeName() const override { return typeName_; }
    const T record;

private:
    QString typeName_;
};

} // namespace component_events
