#pragma once
// The full-area tip of the application loader and of pages that wait for their data: a centred line of text,
// with a spinner while something is on its way and an action below it.
#include "engine/KitFwd.h"

#include <QtCore/QString>

#include <cstdint>

kit::WidgetRef loaderTip(const QString& text, std::uint32_t color, bool waiting, kit::WidgetRef action = nullptr);
