#pragma once
// Entries of the static host function table that show things above the running application: message boxes,
// loading overlays, bubbles and translations, and the link test.
#include "base/routines/HostCall.h"

#include <span>

std::span<const script::RoutineDef> uiRoutineDefs();
