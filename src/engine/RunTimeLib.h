#pragma once
// What the engine needs of the script interpreter, which implements these interfaces: the run-time library of
// one running application and the script functions in its name table.
#include "base/Value.h"

#include <QCoro/QCoroTask>

#include <array>
#include <span>

class Component;

// Event functions take up to ten positional arguments; the unsupplied ones are NoValue::blank().
inline constexpr int kScriptArgCount = 10;
using ScriptArgs = std::array<base::Value, kScriptArgCount>;
// Ten blanks, with the given leading arguments.
ScriptArgs scriptArgs(std::span<const base::Value> leading = {});

// A script function of the name table. The component a run is on behalf of travels with each call, so two copies
// whose events overlap never see each other's component; null runs it for the function's own bound component.
class ScriptFunction : public base::Function {
public:
    virtual QCoro::Task<base::Value> invoke(ScriptArgs args, std::shared_ptr<Component> boundComponent) = 0;
    virtual base::Value callBound(std::span<const base::Value> positional, const base::Map* named,
                                  std::shared_ptr<Component> boundComponent) = 0;
    base::Value call(std::span<const base::Value> positional, const base::Map* named) final {
        return callBound(positional, named, nullptr);
    }
};

// The run-time library of one application: its name table and the timers its scripts started.
class RunTimeLib {
public:
    virtual ~RunTimeLib() = default;
    // The script function under exactly this name; null when there is none.
    virtual base::Ref<ScriptFunction> function(const QString& name) const = 0;
    // Called when the application's root goes away.
    virtual void cancelTimers() = 0;
    // A data source's URL template evaluated in its application's top-level scope; without an interpreter the
    // template stands as it is.
    virtual QCoro::Task<QString> evalUrlTemplate(Component* dataSource, QString url);
};
