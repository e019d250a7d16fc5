/*
 * Connects the engine and the components to the interpreter by registering callbacks: one prepares
 * an application's scripts, the others upload and delete component pictures.
 */
#include "script/eval/EngineScripts.h"

#include "component/middleWidget/CloudFiles.h"
#include "engine/AppRun.h"
#include "script/eval/AppRequests.h"
#include "script/eval/AppScriptHost.h"

namespace {

// A coroutine keeps its by-value parameters in its own frame, so the table stays valid while the
// preparation waits.
QCoro::Task<void> prepareWith(std::shared_ptr<AppT> app, StaticTable extra) {
    co_await prepareAppScripts(std::move(app), std::move(extra));
}

} // namespace

void installAppScriptPreparer(StaticTable extra) {
    // Each call copies the captured table instead of moving it, so the next application still gets
    // it whole.
    setAppScriptPreparer([extra](std::shared_ptr<AppT> app) { return prepareWith(std::move(app), extra); });
    // Components upload and delete their pictures through the same routines as scripts.
    setComponentCloudFiles({.put =
                                [](std::shared_ptr<AppT> app, base::Value content, QString name, std::int64_t size) {
                                    return appCloudFilePut(std::move(app), std::move(content), std::move(name), size);
                                },
                            .del = [](std::shared_ptr<AppT> app,
                                      QString url) { return appCloudFileDel(std::move(app), std::move(url)); }});
    setComponentCloudQuietDelete(
        [](std::shared_ptr<AppT> app, QString url) { return appCloudFileDel(std::move(app), std::move(url), true); });
}
