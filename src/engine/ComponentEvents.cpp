/*
 * Finds the script function that answers a component's event and starts it without waiting. The
 * search uses the names of the source that a copy points to through targetCpe, and for a copy the
 * result is wrapped so that a call with no component bound runs on the copy's behalf. The detached
 * starters pass a coroutine to TqNorm::spawn, whose by-value parameters keep what the run needs
 * after the caller has returned.
 */
#include "engine/ComponentEvents.h"

#include "engine/AppT.h"
#include "engine/ComponentTree.h"
#include "engine/EditingEnvironmentType.h"
#include "norm/TqNorm.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The source's function, run on behalf of a copy: the copy goes with every call.
QCoro::Task<void> invokeAndForget(base::Ref<ScriptFunction> fn, ScriptArgs args) {
    co_await fn->invoke(std::move(args), nullptr);
}

// Taking the component as a shared pointer keeps it alive in the coroutine frame until run() has
// ended; a plain pointer could dangle after a suspension.
QCoro::Task<void> raiseAndForget(std::shared_ptr<Component> component, QString event, base::Value argument) {
    co_await component->run(std::move(event), std::move(argument));
}

class ReboundFunction final : public ScriptFunction {
public:
    ReboundFunction(base::Ref<ScriptFunction> target, std::weak_ptr<Component> copy)
        : target_(std::move(target))
        , copy_(std::move(copy)) {}

    QCoro::Task<base::Value> invoke(ScriptArgs args, std::shared_ptr<Component> bound) override {
        // Both are named before the wait: the run holds the copy until it ends, whatever the row does meanwhile.
        const base::Ref<ScriptFunction> target = target_;
        // A component bound by the caller wins over the stored copy; if that copy is already gone,
        // the result is null.
        const std::shared_ptr<Component> copy = bound ? bound : copy_.lock();
        co_return co_await target->invoke(std::move(args), copy);
    }
    base::Value callBound(std::span<const base::Value> positional, const base::Map* named,
                          std::shared_ptr<Component> bound) override {
        return target_->callBound(positional, named, bound ? bound : copy_.lock());
    }

private:
    base::Ref<ScriptFunction> target_;
    // Weak, so that a function value still held somewhere does not keep a removed row alive.
    std::weak_ptr<Component> copy_;
};

} // namespace

base::Ref<ScriptFunction> componentGetEventMethod(Component* component, const QString& event) {
    AppT* app = componentGetApp(component);
    if (!app || app == app_edit() || !app->runTimeLib) return {};
    auto target = component->targetCpe.lock();
    Component* source = target ? target.get() : component;
    base::Ref<ScriptFunction> fn;
    // With alias "buy", id 12 and event "tap", "__buy_tap" is tried first and "__cpe12_tap" only
    // if that finds nothing.
    if (source->componentAlias && !source->componentAlias->isEmpty())
        fn = app->runTimeLib->function(u"__"_s + *source->componentAlias + u"_"_s + event);
    if (!fn && source->componentId)
        fn = app->runTimeLib->function(u"__cpe"_s + QString::number(*source->componentId) + u"_"_s + event);
    if (!fn || source == component) return fn;
    return base::Ref<ScriptFunction>(new ReboundFunction(fn, component->weak_from_this()));
}

base::Value eventFunctionValue(Component* component, const QString& event) {
    auto fn = componentGetEventMethod(component, event);
    return fn ? base::Value(base::Ref<base::Function>(fn)) : base::Value();
}

void invokeDetached(base::Ref<ScriptFunction> fn, ScriptArgs args) {
    if (fn) TqNorm::spawn(invokeAndForget(std::move(fn), std::move(args)));
}

void raiseDetached(Component* component, const QString& event, base::Value argument) {
    if (component) TqNorm::spawn(raiseAndForget(component->shared_from_this(), event, std::move(argument)));
}
