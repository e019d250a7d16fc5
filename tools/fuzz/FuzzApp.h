#pragma once
// What the fuzz targets share: an engine on an offscreen host, set up once per process with nothing that leaves it
// (every request fails as an offline one does, toasts go nowhere, boxes live in a folder of the harness's own), and
// applications run on the host's manual clock.
#include "engine/AppT.h"
#include "kit/host/OffscreenHost.h"

#include <chrono>
#include <functional>
#include <memory>

namespace fuzz_app {

// Application time per frame.
inline constexpr auto kFrame = std::chrono::milliseconds(50);

// Once per process: the application object, the engine and the component families.
void setUp(const char* name);

// Lets `span` of application time pass, a frame at a time.
void runFor(kit::OffscreenHost& host, std::chrono::milliseconds span);

// Runs the application of `document` on `host` (its load allowed `loadTime` of application time) and hands it to
// `use` while it is shown; then the view goes, which closes the application, and what it left posted runs out.
void runApplication(kit::OffscreenHost& host, const base::Value& document, std::chrono::milliseconds loadTime,
                    const std::function<void(AppT&)>& use);

} // namespace fuzz_app
