#include "script/eval/AppBoundRoutines.h"

#include "base/TextForm.h"
#include "engine/AppRun.h"
#include "engine/AppShell.h"
#include "engine/AppT.h"
#include "engine/PageT.h"
#include "engine/VarnAppBuild.h"
#include "engine/VarnAppLink.h"
#include "engine/VarnToast.h"
#include "kit/navigation/Navigator.h"
#include "kit/navigation/Routes.h"
#include "script/eval/AppScriptHost.h"
#include "script/lib/HostCall.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

std::shared_ptr<AppT> appOf(script::CallContext& context) {
    ScriptRunTimeLib* lib = ScriptRunTimeLib::of(context);
    auto* host = lib ? dynamic_cast<AppScriptHost*>(&lib->host()) : nullptr;
    std::shared_ptr<AppT> app = host ? host->app() : nullptr;
    if (!app) script::failCall(u"The application is no longer running"_s);
    return app;
}

// The application's own navigator; null before its root is built.
kit::NavigatorState* appNavigator(const AppT& app) {
    return app.navigatorKey ? app.navigatorKey->currentState() : nullptr;
}

kit::NavigatorState& needAppNavigator(const AppT& app) {
    kit::NavigatorState* navigator = appNavigator(app);
    if (!navigator) script::failCall(u"The application's navigator is not built yet"_s);
    return *navigator;
}

// The navigator above the application view.
kit::NavigatorState* enclosingNavigator(const AppT& app) {
    return app.rootContext ? kit::Navigator::maybeOf(*app.rootContext) : nullptr;
}

Value valueOfResult(const kit::RouteResult& result) {
    const auto* value = std::any_cast<Value>(&result);
    return value ? *value : Value();
}

QCoro::Task<Value> resultOf(base::Completer<kit::RouteResult> popped) {
    const kit::RouteResult result = co_await popped;
    co_return valueOfResult(result);
}

QCoro::Task<Value> nothingYet() {
    co_return Value();
}

// A varn link opens its application above the pages: on the window's root navigator, which is the application's
// own when no host shell encloses it.
std::optional<QCoro::Task<Value>> pushLink(AppT& app, const Value& target, const Value& arguments, bool close) {
    if (!target.isString()) return std::nullopt;
    const QString link = target.toString();
    if (!VarnAppLink::parse(link)) return std::nullopt;
    if (!arguments.isNull() && !arguments.asMap())
        script::failCall(u"type '"_s + arguments.typeName() + u"' is not a subtype of type 'Map<dynamic, dynamic>?'"_s);
    kit::BuildContext* context = appNavigator(app) ? app.navigatorKey->currentContext() : nullptr;
    kit::NavigatorState* navigator = context ? kit::Navigator::maybeOf(*context, true) : nullptr;
    if (!navigator) script::failCall(u"The application's navigator is not built yet"_s);
    VarnAppBuildOptions options;
    if (!arguments.isNull()) options.arguments = arguments;
    options.loadFailAllowBack = true;
    auto builder = [link, options](kit::BuildContext&) { return varnAppBuild(link, options); };
    if (!close) return resultOf(navigator->push(CustomMaterialPageRoute(builder)));
    return resultOf(
        navigator->pushAndRemoveUntil(kit::makePageRoute({.builder = builder}), [](kit::Route&) { return false; }));
}

// The route name of a target, or none after the invalid-route tip.
std::optional<QString> routeName(AppT& app, const Value& target) {
    if (target.isString()) {
        PageT* page = routerPathGetPage(&app, target.toString());
        if (!page) {
            VarnToast::showText(u"无效的页面路由["_s + target.toString() + u"]"_s, VarnToast::kRed);
            return std::nullopt;
        }
        return page->routerPath.value_or(QString());
    }
    if (auto* page = dynamic_cast<PageT*>(target.asWeak<Component>())) return page->routerPath.value_or(QString());
    return base::textForm(target);
}

// A push of a name that no page serves fails the call instead of leaving the navigator's error to the run.
template <typename Push> QCoro::Task<Value> pushGuarded(Push push) {
    try {
        return resultOf(push());
    } catch (const kit::NavigatorError& e) {
        script::failCall(QString::fromUtf8(e.what()));
    }
}

QCoro::Task<Value> pagePush(script::CallContext& context, script::Args a) {
    std::shared_ptr<AppT> app = appOf(context);
    if (auto pending = pushLink(*app, a[0], a[1], false)) return std::move(*pending);
    const std::optional<QString> name = routeName(*app, a[0]);
    if (!name) return nothingYet();
    kit::NavigatorState& navigator = needAppNavigator(*app);
    return pushGuarded([&] { return navigator.pushNamed(*name, a[1]); });
}

QCoro::Task<Value> pagePushAndClose(script::CallContext& context, script::Args a) {
    std::shared_ptr<AppT> app = appOf(context);
    if (auto pending = pushLink(*app, a[0], a[1], true)) return std::move(*pending);
    const std::optional<QString> name = routeName(*app, a[0]);
    if (!name) return nothingYet();
    kit::NavigatorState& navigator = needAppNavigator(*app);
    if (a[2].isBool() && !a[2].toBool()) {
        navigator.pop(Value());
        return pushGuarded([&] { return navigator.pushNamed(*name, a[1]); });
    }
    return pushGuarded([&] {
        return navigator.pushNamedAndRemoveUntil(
            *name, [](kit::Route&) { return false; }, a[1]);
    });
}

bool truthy(const Value& v) {
    return v.isBool() && v.toBool();
}

Value pagePop(script::CallContext& context, const script::Args& a) {
    std::shared_ptr<AppT> app = appOf(context);
    kit::NavigatorState* own = appNavigator(*app);
    kit::NavigatorState* outer = enclosingNavigator(*app);
    if (truthy(a[1])) std::swap(own, outer);
    for (kit::NavigatorState* navigator : {own, outer})
        if (navigator && navigator->canPop()) {
            navigator->pop(a[0]);
            break;
        }
    return {};
}

Value pageCanPop(script::CallContext& context, const script::Args& a) {
    std::shared_ptr<AppT> app = appOf(context);
    kit::NavigatorState* navigator = truthy(a[0]) ? enclosingNavigator(*app) : appNavigator(*app);
    return Value(navigator && navigator->canPop());
}

const script::RoutineDef kBound[] = {
    {"pagePush", "dynamic target, [dynamic arguments = null]", nullptr, pagePush},
    {"pagePushAndClose", "dynamic target, [dynamic arguments = null, dynamic removeAll = true]", nullptr,
     pagePushAndClose},
    {"pagePop", "[dynamic result = null, dynamic enclosing = false]", pagePop},
    {"pageCanPop", "[dynamic enclosing = false]", pageCanPop},
};

} // namespace

const Value* appBoundRoutine(QStringView name) {
    static const base::Map table = [] {
        base::Map out;
        for (const script::RoutineDef& def : kBound) {
            const QString n = QString::fromLatin1(def.name);
            out.insert(Value(n), Value(base::Ref<base::Function>(new script::HostFunction(
                                     n, script::Signature(def.signature), def.sync, def.async))));
        }
        return out;
    }();
    return table.find(name);
}
