/*
 * Turns a document into an application ready to be shown. runApp parses the tree, awaits the
 * installed script preparer, and then settles the first page and its parameters. The preparer is
 * one process-wide function that setAppScriptPreparer swaps.
 */
#include "engine/AppRun.h"

#include "engine/AppT.h"
#include "engine/PageT.h"
#include "engine/RunTimeLib.h"
#include "engine/VarnToast.h"
#include "kit/navigation/Navigator.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The library of an application run without an interpreter: no functions, no timers.
class EmptyRunTimeLib final : public RunTimeLib {
public:
    base::Ref<ScriptFunction> function(const QString&) const override { return {}; }
    void cancelTimers() override {}
};

// A function-local static, so the default exists before the first call, even one made during
// static initialisation elsewhere.
AppScriptPreparer& preparer() {
    static AppScriptPreparer p = [](std::shared_ptr<AppT> app) -> QCoro::Task<void> {
        app->runTimeLib = std::make_shared<EmptyRunTimeLib>();
        co_return;
    };
    return p;
}

} // namespace

AppScriptPreparer setAppScriptPreparer(AppScriptPreparer p) {
    return std::exchange(preparer(), std::move(p));
}

// Missing slashes are added before the comparison, so an empty route reads "/". If two pages share
// a path, the first in order is returned.
PageT* routerPathGetPage(AppT* app, const std::optional<QString>& route) {
    if (!app || !route) return nullptr;
    QString path = *route;
    if (!path.startsWith(u'/')) path.prepend(u'/');
    if (!path.endsWith(u'/')) path.append(u'/');
    for (PageT* page : app->pages())
        if (page->routerPath == path) return page;
    return nullptr;
}

QCoro::Task<std::shared_ptr<AppT>> Component::runApp(base::Value document, base::Value arguments,
                                                     std::optional<QString> initialRoute, bool isDebug) {
    auto app = std::dynamic_pointer_cast<AppT>(parseJson(nullptr, document, nullptr, {}));
    // A document whose root is not an application gives a null result, not an exception.
    if (!app) co_return std::shared_ptr<AppT>();
    app->isDebug = isDebug;
    app->navigatorKey = kit::GlobalKey<kit::NavigatorState>::create();
    if (!app->pageList) throw AppRunError("应用没有页面");
    // A copy: the preparer may be replaced while it runs.
    AppScriptPreparer prepare = preparer();
    co_await prepare(app);
    // Applied after the preparer has run; a null or empty route leaves the application's own in
    // place.
    if (initialRoute && !initialRoute->isEmpty()) app->initialRoute = initialRoute;
    PageT* page = routerPathGetPage(app.get(), app->initialRoute);
    if (!page) {
        VarnToast::showError(u"无效的页面路由["_s + app->initialRoute.value_or(u"null"_s) + u"]"_s);
        page = routerPathGetPage(app.get(), u"/"_s);
    }
    // Last resort: if "/" has no page either, the first page is taken, and an empty page list ends
    // the run.
    if (!page) {
        const auto all = app->pages();
        if (all.empty()) throw AppRunError("应用没有页面");
        page = all.front();
    }
    // The full path is written back because the navigator's route lookup compares paths exactly: a
    // start route "list" becomes "/list/" here.
    app->initialRoute = page->routerPath;
    app->initialParams = arguments;
    page->pageParams = arguments;
    co_return app;
}
