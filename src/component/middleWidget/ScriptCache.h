#pragma once
// The application cache that scripts reach through getCache and putCache, for views that remember a choice.
#include "base/Value.h"

class AppT;

// The value under `key`, or none; a red tip when the cache is not open.
base::Value scriptCacheGet(const AppT* app, const QString& key);
// False with a red tip when the cache is not open or the application has no name.
bool scriptCachePut(const AppT* app, const QString& key, const base::Value& value);
