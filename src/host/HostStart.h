#pragma once
// The client's start-up: engine start, DEV_MODE, the host services in their order, the theme, the route table and
// the host shell with its init, lifecycle and developer-menu callbacks.
#include "engine/AppShell.h"

namespace platform {
class BoxStore;
}

// Creates and registers the services in their fixed order and sets the platform name.
void initServices();
kit::ThemeData hostTheme();
// Fills the host-message table and the engine's settings; the shell calls it once.
void hostInitCallback();
void hostLifecycleCallback(kit::AppLifecycleState state);
// The developer menu over the root navigator's context.
QCoro::Task<void> showBottomMenu(kit::BuildContext& context);
// Runs the developer menu's choice by its label.
QCoro::Task<void> runBottomMenuChoice(QString label);

// Start-up steps 1 to 10 up to the shell, which is returned for the window host to show. `store` replaces the
// boxes of this run (tests); `devMode` is stored as DEV_MODE before it is read.
QCoro::Task<kit::WidgetRef> hostStart(platform::BoxStore* store = nullptr, std::optional<int> devMode = std::nullopt);
