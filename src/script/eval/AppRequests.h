#pragma once
// Application-bound routines of scripts that talk to the platform: their own requests, the request hooks, the
// application cache, sign-in tokens, cloud files and data exports. Components reach the cloud-file routines
// directly.
#include "base/Value.h"

#include <QCoro/QCoroTask>

#include <QtCore/QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class AppT;
class ScriptRunTimeLib;

namespace script {
class CallContext;
class Args;
} // namespace script

// Where a run time registers a routine of this family: before its static table, or after it, where the routine
// takes the place of a static entry of the same name.
enum class RoutinePlace { BeforeStaticTable, AfterStaticTable };

// The routines of one place with their names, in the order they are registered, bound to a run time.
std::vector<std::pair<QString, base::Value>> appRequestRoutines(RoutinePlace place,
                                                                const std::weak_ptr<ScriptRunTimeLib>& lib);

// Uploads without overwriting into the application's cloud folder: the public address, or the empty text.
QCoro::Task<QString> appCloudFilePut(std::shared_ptr<AppT> app, base::Value content, QString fileName,
                                     std::int64_t size, bool noLoading = false);
// Deletes a file of the application's cloud folder; true also for an address outside the bucket.
QCoro::Task<bool> appCloudFileDel(std::shared_ptr<AppT> app, QString url, bool noLoading = false);

// The static table's `oauthToken`: a service token of the platform's OAuth agency, or the empty text.
QCoro::Task<base::Value> oauthTokenRoutine(script::CallContext& context, script::Args args);
