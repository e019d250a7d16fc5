#pragma once
// Grid lines thinner than a pixel, drawn with the pixels Qt's thin-line drawer gives them at a fraction of its cost.

#include "kit/painting/Canvas.h"

namespace charts {

// Draws a butt-capped antialiased line of `width` (0 < width < 1) along x or y in `color`, source-over, where the
// canvas draws straight onto a premultiplied raster image under a translation, at full opacity, unclipped or
// clipped to whole pixels around the line: every pixel as stroking it would leave it. False, drawing nothing,
// elsewhere.
bool drawThinStraightLine(kit::Canvas& canvas, kit::Color color, double width, kit::Offset start, kit::Offset end);

} // namespace charts
