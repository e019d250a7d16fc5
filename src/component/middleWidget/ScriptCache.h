#pragma once
// The application cache that scripts reach through getCache and putCache, also for views that remember a choice.
#include "base/Value.h"

#include <optional>

class AppT;
namespace platform {
class Box;
}

// The engine box when it is open, else null.
platform::Box* openScriptCache();
// What every key of the application's entries begins with: the MD5 of its name and "_"; none without a name.
std::optional<QString> scriptCachePrefix(const AppT* app);

// The value under `key`, or none; a red tip when the cache is not open.
base::Value scriptCacheGet(const AppT* app, const QString& key);
// False with a red tip when the cache is not open or the application has no name.
bool scriptCachePut(const AppT* app, const QString& key, const base::Value& value);
