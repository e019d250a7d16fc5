#pragma once
// The application-bound functions that act on the running application: page navigation over its navigator, and
// the menus, sheets, dialogs and pickers shown above its pages.
#include "base/Value.h"

#include <QtCore/QString>

#include <utility>
#include <vector>

// The routines with their names, in the order a run time registers them (before its static table).
const std::vector<std::pair<QString, base::Value>>& appBoundRoutines();
