#include "script/eval/EngineScripts.h"

#include "engine/AppRun.h"
#include "script/eval/AppScriptHost.h"

namespace {

QCoro::Task<void> prepareWith(std::shared_ptr<AppT> app, StaticTable extra) {
    co_await prepareAppScripts(std::move(app), std::move(extra));
}

} // namespace

void installAppScriptPreparer(StaticTable extra) {
    setAppScriptPreparer([extra](std::shared_ptr<AppT> app) { return prepareWith(std::move(app), extra); });
}
