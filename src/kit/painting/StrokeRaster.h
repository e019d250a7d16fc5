#pragma once
// Antialiased strokes of long paths, rasterised in time that grows with the outline's length.

#include <QtGui/QColor>

class QPainter;
class QPainterPath;
class QPen;

namespace kit {

// Qt's antialiasing rasteriser keeps the cells of a fill in a small pool and walks the whole outline once more for
// every band of rows that pool holds, so one stroke of n segments costs about n squared: a 10,000-point polyline
// took most of a minute. This strokes `path` with `pen` in one solid `color` by accumulating the signed area of the
// outline's edges per pixel (nonzero, as Qt fills strokes) and drawing the coverage through the painter, so its
// clip, opacity and transform apply. Straight paths get their joins and caps from the canvas itself, as filled
// pieces that cover what Qt's outline covers; paths with curves, closed ones and those under transforms that do
// not keep circles round go through Qt's stroker. False, drawing nothing, where it does not apply: a pen that is
// cosmetic or not solid, a painter not antialiasing or not drawing source-over.
bool strokeByCoverage(QPainter& painter, const QPainterPath& path, const QPen& pen, QColor color);

// Whether strokes read their cover eight pixels at a time (where the processor has AVX2; the default there) or four:
// both draw the same pixels. Sets it as far as the processor allows and says which is now in use; for tests.
bool readCoverWide(bool wide);

} // namespace kit
