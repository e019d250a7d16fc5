/*
 * Checks how Cartesian charts are laid out and painted, along three routes: geometry and label
 * helpers are called directly, a chart is hosted offscreen and its renderers, legend and state are
 * read, or drawing goes into a recording device or an image whose fills or pixels are compared.
 * Tests that host a chart set it as the root, let frames run when the outcome depends on the entry
 * animation or a redraw, and then fetch the current chart widget from the element tree. That
 * widget leads to the series renderers, which hold the points and segments the expectations use. A
 * redraw may put a new widget in the tree while the chart's state stays, so the widget is fetched
 * again after each change and the state reference is kept.
 */
#include "ChartFixture.h"
#include "RecordingPaintDevice.h"

#include "charts/chart/axis/CartesianAxisRenderer.h"
#include "charts/chart/chart_series/DataLabels.h"
#include "charts/chart/series_painter/SeriesPainters.h"
#include "charts/chart/utils/RasterPixels.h"
#include "charts/common/utils/ChartText.h"
#include "kit/animation/Animation.h"
#include "kit/painting/Canvas.h"
#include "kit/scroll/ScrollView.h"
#include "kit/widgets/Basic.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

using namespace chartstest;
using namespace Qt::Literals::StringLiterals;

namespace {

// Takes the first chart element in the tree, so the host must already hold a chart: front() of an
// empty result is undefined. The returned pointer shares ownership, which lets a test keep the
// widget of before a redraw. A plain reference taken through the temporary result lasts only as
// long as the host's tree still holds that widget.
ChartRef drawnChartRef(kit::OffscreenHost& host) {
    return std::dynamic_pointer_cast<const KuCartesianChart>(
        host.findElementsOfType<KuCartesianChart>().front()->widgetRef());
}

TEST(Spline, naturalSplineAndControlPoints) {
    // The results are second derivatives, zero at both ends of a natural spline. With steps of 1
    // the middle one solves 4m = 6((0 - 1) - (1 - 0)) = -12, which gives -3.
    const std::vector<double> m = naturalSpline({0, 1, 2}, {0, 1, 0});
    ASSERT_EQ(m.size(), 3u);
    EXPECT_DOUBLE_EQ(m[0], 0);
    EXPECT_DOUBLE_EQ(m[1], -3);
    EXPECT_DOUBLE_EQ(m[2], 0);
    EXPECT_EQ(naturalSpline({0, 1, 1}, {0, 1, 2})[1], 0) << "equal x values give no curvature";
    // Here the first and last x are equal, so the width across the middle point, a divisor in the
    // usual spline recurrence, is 0 although neither single step is.
    const auto folded = naturalSpline({0, 1, 0}, {0, 1, 0});
    for (double v : folded)
        EXPECT_TRUE(std::isfinite(v)) << "categories that come back to an earlier x";

    kit::OffscreenHost host({420, 320});
    // Categories lie at x = 0, 1, 2, so this is the spline solved above. The first piece has end
    // curvatures 0 and -3: its slope is 1 + 3/6 = 1.5 at the start and 1 - 6/6 = 0 at the end. A
    // cubic's control points lie a third of the way along those slopes, at 0 + 1.5/3 = 0.5 and 1 -
    // 0 = 1.
    host.setRoot(chart({spline({{u"a"_s, 0}, {u"b"_s, 1}, {u"c"_s, 0}})}));
    host.pumpAndSettle();
    const auto& r = *drawnChartRef(host)->chartSeries->visibleSeriesRenderers[0];
    ASSERT_EQ(r.segmentControlPoints.size(), 2u);
    EXPECT_NEAR(r.segmentControlPoints[0][0].dx, 1.0 / 3, 1e-12);
    EXPECT_NEAR(r.segmentControlPoints[0][0].dy, 0.5, 1e-12);
    EXPECT_NEAR(r.segmentControlPoints[0][1].dx, 2.0 / 3, 1e-12);
    EXPECT_NEAR(r.segmentControlPoints[0][1].dy, 1.0, 1e-12);
    EXPECT_TRUE(r.dataPoints->at(0).startControlLocation && r.dataPoints->at(0).endControlLocation);
}

// The column joiner takes a line's pieces as a painter path takes them: joining them as they come gives the line
// that joining the path made of them gives, with the moves, repeated points, curves on one point and points out of
// range that a path drops, along either axis and under a translation or a scale.
TEST(Spline, theColumnJoinerTakesPiecesAsAPathDoes) {
    // One path command. A move or a line uses only the first two values and the rest stay zero; a
    // curve uses all six as two control points and an end.
    struct Op {
        char kind;
        std::array<double, 6> v;
    };
    // QPainterPath ignores a command with a coordinate that is not finite, so the current point
    // stays where it was and the next piece starts from there.
    const double nan = std::nan("");
    // The first case mixes pieces inside one pixel column (x from 10.2 to 10.9) with pieces across
    // several (14 to 22). The second holds the repeated and dropped commands; its 1e130 is finite
    // but still too large for a path. The third begins without a move, where a path starts at 0,
    // 0. The last has a dropped line straight after the move, so the curve must start from the
    // moved-to point.
    const std::vector<std::vector<Op>> cases = {
        {{'m', {10.2, 50}},
         {'c', {10.3, 20, 10.5, 80, 10.6, 40}},
         {'l', {10.9, 60}},
         {'c', {11.1, 30, 11.3, 70, 11.4, 45}},
         {'c', {14, 30, 18, 70, 22, 45}},
         {'l', {30, 10}}},
        {{'m', {5, 5}},
         {'m', {6.5, 7}},
         {'l', {6.5, 7}},
         {'c', {6.5, 7, 6.5, 7, 6.5, 7}},
         {'l', {nan, 3}},
         {'l', {6.7, 9}},
         {'c', {6.8, 1e130, 7, 2, 7.2, 3}},
         {'l', {7.3, 8}},
         {'l', {7.4, 2}}},
        {{'l', {0.5, 4}}, {'l', {0.7, 2}}, {'m', {3, 3}}, {'l', {40, 3}}},
        {{'m', {20.1, 5}}, {'l', {nan, 3}}, {'c', {20.2, 9, 20.4, 1, 20.6, 6}}, {'l', {25, 5}}},
    };
    // Exact doubles are compared, without a tolerance, since both joiners should do the same
    // arithmetic. Tuples also give a readable element list when a case fails.
    const auto elementsOf = [](const kit::Path& path) {
        std::vector<std::tuple<int, double, double>> out;
        for (int i = 0; i < path.qpath().elementCount(); ++i) {
            const QPainterPath::Element e = path.qpath().elementAt(i);
            out.emplace_back(int(e.type), e.x, e.y);
        }
        return out;
    };
    // The transforms shift where the column edges fall: x = 10.2 and 10.9 share a column as they
    // stand, but become 20.45 and 21.15 under the translation and 20.4 and 21.8 under the scale,
    // in neighbouring columns both times.
    for (const QTransform& toDevice : {QTransform(), QTransform::fromTranslate(10.25, 3), QTransform::fromScale(2, 2)})
        for (const bool transposed : {false, true})
            for (size_t n = 0; n < cases.size(); ++n) {
                ColumnJoiner direct(toDevice, transposed);
                kit::Path path;
                // Generic over the target, so the joiner and the path get the very same calls.
                const auto apply = [](auto& to, const Op& op) {
                    const auto& v = op.v;
                    if (op.kind == 'm') to.moveTo(v[0], v[1]);
                    if (op.kind == 'l') to.lineTo(v[0], v[1]);
                    if (op.kind == 'c') to.cubicTo(v[0], v[1], v[2], v[3], v[4], v[5]);
                };
                for (const Op& op : cases[n]) {
                    apply(direct, op);
                    apply(path, op);
                }
                // The second joiner sees only what the path kept of the commands. If the first one
                // treated a dropped or repeated piece in another way than the path does, the two
                // results would differ.
                ColumnJoiner replayed(toDevice, transposed);
                const QPainterPath& q = path.qpath();
                for (int i = 0; i < q.elementCount(); ++i) {
                    const QPainterPath::Element e = q.elementAt(i);
                    if (e.isMoveTo()) {
                        replayed.moveTo(e.x, e.y);
                    } else if (e.isLineTo()) {
                        replayed.lineTo(e.x, e.y);
                    } else if (e.isCurveTo()) {
                        replayed.cubicTo(e.x, e.y, q.elementAt(i + 1).x, q.elementAt(i + 1).y, q.elementAt(i + 2).x,
                                         q.elementAt(i + 2).y);
                        // A curve takes up three path elements, the last two being data elements
                        // that are neither moves, lines nor curve starts. All three were read
                        // above, so the loop steps over the two that follow.
                        i += 2;
                    }
                }
                EXPECT_EQ(elementsOf(direct.finish()), elementsOf(replayed.finish()))
                    << "case " << n << (transposed ? ", transposed" : "");
            }
}

TEST(Spline, twoPointsGiveAStraightPiece) {
    kit::OffscreenHost host({420, 320});
    // With only the two end points there is no curvature, so the control points lie on the chord
    // from 2 to 5: 2 + 3/3 = 3 and 2 + 2 * 3/3 = 4.
    host.setRoot(chart({spline({{u"a"_s, 2}, {u"b"_s, 5}})}));
    host.pumpAndSettle();
    const auto& cp = drawnChartRef(host)->chartSeries->visibleSeriesRenderers[0]->segmentControlPoints;
    ASSERT_EQ(cp.size(), 1u);
    EXPECT_NEAR(cp[0][0].dy, 3, 1e-12) << "one third along";
    EXPECT_NEAR(cp[0][1].dy, 4, 1e-12) << "two thirds along";
}

TEST(Spline, gapBreaksTheLine) {
    kit::OffscreenHost host({420, 320});
    // The empty value at c keeps its category, so five points give four intervals. Those on either
    // side of c have an end without a value and make no segment, which leaves two.
    host.setRoot(chart({spline({{u"a"_s, 1}, {u"b"_s, 2}, {u"c"_s, ChartValue()}, {u"d"_s, 3}, {u"e"_s, 4}})}));
    host.pumpAndSettle();
    const auto& r = *drawnChartRef(host)->chartSeries->visibleSeriesRenderers[0];
    EXPECT_EQ(r.segments.size(), 2u) << "a-b and d-e; nothing joins the gap";
}

// What the series layer draws at the animation value v, on a first render.
std::vector<PaintOp> paintAt(kit::OffscreenHost& host, double v) {
    ChartRef c = drawnChartRef(host);
    // A stopped animation holds its value, so the painter draws one fixed moment of the entry and
    // no frames need to run.
    auto animation = std::make_shared<kit::AlwaysStoppedAnimation<double>>(v);
    RecordingPaintDevice device;
    QPainter painter(&device);
    kit::Canvas canvas(&painter);
    auto key = std::make_shared<KuCartesianChartState::PainterKey>();
    makeSeriesPainter({.chart = c,
                       .renderer = c->chartSeries->visibleSeriesRenderers[0],
                       .seriesAnimation = animation,
                       .painterKey = key})
        ->paint(canvas, {});
    // The painter is still alive at the return, so painting is ended explicitly before the
    // recorded operations are read.
    painter.end();
    return device.ops();
}

TEST(Bars, growFromTheOrigin) {
    kit::OffscreenHost host({420, 320});
    host.setRoot(chart({bars(threeMonths(3, -7, 5))}));
    KuCartesianChartState& s = *chartState(host);
    // The host is not pumped after setRoot, so the entry has not finished and the painter still
    // takes its first-render path. The points already have their full regions from layout, and the
    // partial bars are measured against those.
    ASSERT_TRUE(s.initialRender);
    const auto& points = *drawnChartRef(host)->chartSeries->visibleSeriesRenderers[0]->dataPoints;
    const auto bars0 = opsOf(paintAt(host, 0), PaintOp::fill);
    ASSERT_EQ(bars0.size(), 3u) << "no markers before 0.85";
    EXPECT_NEAR(bars0[0].bounds.width(), 0, 0.01);
    EXPECT_NEAR(bars0[0].bounds.left(), points[0].region->left, 0.5) << "a positive bar grows from its left";
    EXPECT_NEAR(bars0[1].bounds.left(), points[1].region->right, 0.5) << "a negative bar grows from its right";
    // At full progress there can be fills besides the bars, so the loop below picks the bars out
    // by the series colour before counting them.
    const auto bars1 = paintAt(host, 1);
    std::vector<PaintOp> full;
    for (const PaintOp& op : opsOf(bars1, PaintOp::fill))
        if (op.color == QColor(0xFF4B87B9)) full.push_back(op);
    ASSERT_EQ(full.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(full[i].bounds.width(), points[i].region->width(), 0.5);
}

TEST(Spline, revealAtHalf) {
    kit::OffscreenHost host({420, 320});
    host.setRoot(chart({spline(threeMonths())}));
    const kit::Rect clip = drawnChartRef(host)->chartAxis->seriesClipRect;
    // The reveal clips the line at half the clip's right edge; the recording sees the clip on the painter.
    ChartRef c = drawnChartRef(host);
    // Pixels are needed here and not recorded operations, because the reveal is a clip: the line's
    // own geometry is the same at any animation value.
    QImage image(420, 320, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    kit::Canvas canvas(&painter);
    auto key = std::make_shared<KuCartesianChartState::PainterKey>();
    makeSeriesPainter({.chart = c,
                       .renderer = c->chartSeries->visibleSeriesRenderers[0],
                       .seriesAnimation = std::make_shared<kit::AlwaysStoppedAnimation<double>>(0.5),
                       .painterKey = key})
        ->paint(canvas, {});
    painter.end();
    // Finds the last column with a pixel that is not white; the mask drops the alpha byte. It
    // stays -1 when nothing was painted, and the check against the clip's left edge then fails.
    // The upper bound allows one more pixel for a partly covered edge.
    int rightmost = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) rightmost = std::max(rightmost, x);
    EXPECT_GT(rightmost, clip.left);
    EXPECT_LE(rightmost, clip.right / 2 + 1);
}

TEST(Dashes, piecesAlongAPath) {
    kit::Path line;
    line.moveTo(0, 0);
    line.lineTo(10, 0);
    // Three on and two off along a length of 10 draws 0 to 3 and 5 to 8. Another dash would start
    // at 10, exactly the line's end, so the count is only bounded from below and the first two
    // pieces are measured.
    CircularIntervalList intervals({3, 2});
    const auto dashed = dashPath(line, intervals);
    ASSERT_TRUE(dashed.has_value());
    const auto pieces = dashed->qpath().toSubpathPolygons();
    ASSERT_GE(pieces.size(), 2u);
    EXPECT_NEAR(pieces[0].first().x(), 0, 1e-9);
    EXPECT_NEAR(pieces[0].last().x(), 3, 1e-9);
    EXPECT_NEAR(pieces[1].first().x(), 5, 1e-9);
    EXPECT_NEAR(pieces[1].last().x(), 8, 1e-9);

    kit::Path two;
    two.moveTo(0, 0);
    two.lineTo(3, 0);
    two.moveTo(0, 10);
    two.lineTo(4, 10);
    // A fresh list is used because dashing moves the list's place forward, and that place carries
    // over from contour to contour. The first contour is 3 long and uses up the 3; the next entry,
    // 2, is then the second contour's first drawn length.
    CircularIntervalList again({3, 2});
    const auto contours = dashPath(two, again)->qpath().toSubpathPolygons();
    ASSERT_GE(contours.size(), 2u);
    EXPECT_NEAR(contours[1].last().x() - contours[1].first().x(), 2, 1e-9)
        << "the second contour starts drawing with the gap length the first left next";
}

TEST(Markers, clipTestRounds) {
    // Both sides are rounded before they are compared. 100.4 and 100.2 both become 100, so the
    // point counts as inside although it lies beyond the unrounded edge; against 99.4, which
    // becomes 99, it is outside.
    const kit::Rect clip = kit::Rect::fromLTRB(0, 0, 100.2, 50);
    EXPECT_TRUE(withInRect({100.4, 10}, clip));
    EXPECT_FALSE(withInRect({100.4, 10}, kit::Rect::fromLTRB(0, 0, 99.4, 50)));
}

// A marker's stamp keeps only the pixels its marker covers: copied in place of the whole square, it leaves every
// pixel of any target as the whole square does, at every quarter-pixel position of the marker.
TEST(Markers, aStampOfTheCoveredPixelsDrawsAsTheWholeSquare) {
    // The low two bits of q give the x fraction and the next two the y fraction, in quarters: q =
    // 6 puts the centre at 8.5, 8.25. The first division by 4 is an integer one, which keeps y
    // fixed for four steps of x.
    for (int q = 0; q < 16; ++q) {
        QImage square(17, 17, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, so it must be cleared before anything is blended
        // onto it.
        square.fill(Qt::transparent);
        {
            QPainter painter(&square);
            painter.setRenderHint(QPainter::Antialiasing);
            kit::Canvas canvas(&painter);
            const kit::Path shape = getMarkerShapes(DataMarkerType::circle, {8 + q % 4 / 4.0, 8 + q / 4 / 4.0}, {8, 8});
            canvas.drawPath(shape, kit::Paint{.color = kit::Color(0xFFFFFFFF)});
            canvas.drawPath(
                shape,
                kit::Paint{.color = kit::Color(0xC04B87B9), .style = kit::PaintingStyle::stroke, .strokeWidth = 2});
        }
        const QRect covered = coveredPixels(square);
        ASSERT_FALSE(covered.isEmpty());
        EXPECT_TRUE(square.rect().contains(covered) && covered != square.rect()) << "the clear margin is left out";
        // A target of every alpha, each pixel premultiplied.
        QImage whole(24, 24, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x) {
                // No channel may exceed alpha in a premultiplied pixel, and setPixel stores the
                // value as it is given. The factors keep to that: at x = 2, y = 1, q = 0 alpha is
                // 74 + 11 = 85, red 85 * 2 / 2 = 85, green 85 and blue 28.
                const int a = (x * 37 + y * 11 + q) % 256;
                whole.setPixel(x, y, qRgba(a * (x % 3) / 2, a * (y % 2), a / 3, a));
            }
        // Copied before anything is drawn, so both targets start from identical pixels.
        QImage part = whole.copy();
        const auto draw = [](QImage& target, const QImage& image, kit::Offset at) {
            QPainter painter(&target);
            kit::Canvas(&painter).drawImage(image, at, kit::Paint{.filterQuality = kit::FilterQuality::none});
        };
        draw(whole, square, {3, 4});
        // The cut-out begins at the covered area's corner, so that corner is added to the position
        // to land on the same target pixels. The offsets are whole and filtering is off, so no
        // pixel is resampled.
        draw(part, square.copy(covered), {3.0 + covered.x(), 4.0 + covered.y()});
        EXPECT_TRUE(whole == part) << "quarter position " << q;
    }
}

// Images blended straight into the target's pixels leave every pixel as the canvas' own unfiltered drawing does:
// under translations whole and fractional, clips on whole pixels and between them, partly off the target or the
// clip, and where the painter's state leaves the drawing to the canvas (a round clip, a lower opacity).
TEST(Markers, imagesOnPixelsDrawAsTheCanvasDoes) {
    // One drawing situation. The places are whole target pixels for the image's top left corner,
    // whatever the shift; the clip is in the shifted coordinates and is rounded only when
    // roundClip is set.
    struct Case {
        const char* name;
        kit::Offset shift{};
        std::optional<kit::Rect> clip{};
        std::vector<QPoint> places{};
        double opacity = 1;
        bool roundClip = false;
    };
    const Case cases[] = {
        {"untranslated", {}, {}, {{3, 4}, {10, 2}}},
        {"whole translation", {3, -2}, {}, {{5, 6}, {6, 6}}},
        {"fractional translation", {0.4, 10.7}, {}, {{2, 15}, {20, 20}}},
        {"a third of a pixel", {1.0 / 3, 2.0 / 3}, {}, {{9, 9}}},
        {"off the target", {}, {}, {{-5, 3}, {28, 30}, {3, -6}}},
        {"whole-pixel clip", {}, kit::Rect::fromLTRB(4, 5, 18, 16), {{1, 1}, {8, 8}, {14, 12}}},
        {"fractional clip", {0.25, 0}, kit::Rect::fromLTRB(4.3, 5.6, 17.2, 15.4), {{1, 1}, {8, 8}, {13, 11}}},
        {"clip beside the image", {}, kit::Rect::fromLTRB(20, 20, 30, 30), {{2, 2}}},
        {"lower opacity", {}, {}, {{4, 4}}, 0.5},
        {"round clip", {}, kit::Rect::fromLTRB(2, 2, 20, 20), {{4, 4}, {12, 10}}, 1, true},
    };
    // A marker's kind of image: clear corners, partly covering edges, a covered middle, and some translucency.
    QImage image(11, 9, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(255, 255, 255));
        painter.setPen(QPen(QColor(0x4B, 0x87, 0xB9, 0xC0), 2));
        // With the pen's extra pixel on each side the ellipse reaches from 0.3 to 10.5 across and
        // from 0.1 to 8.5 down, so it fits the 11 by 9 image and is not cut off at an edge.
        painter.drawEllipse(QRectF(1.3, 1.1, 8.2, 6.4));
    }
    // Made after the painter above has gone out of scope, since it must be given the finished
    // pixels. All cases share it.
    const SpannedImage spanned(image);
    for (const Case& c : cases) {
        // Draws one case from the start on a newly patterned target, so the two results can differ
        // only by the route the images took.
        const auto draw = [&](bool onPixels) {
            QImage target(32, 32, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < target.height(); ++y)
                for (int x = 0; x < target.width(); ++x) {
                    const int a = (x * 29 + y * 13) % 256;
                    target.setPixel(x, y, qRgba(a * (x % 3) / 2, a * (y % 2), a / 3, a));
                }
            QPainter painter(&target);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setOpacity(c.opacity);
            kit::Canvas canvas(&painter);
            canvas.translate(c.shift.dx, c.shift.dy);
            // The clip is set after the shift and moves with it: a left edge of 4.3 under a shift
            // of 0.25 falls at 4.55 in the target, between two pixels.
            if (c.clip && c.roundClip)
                canvas.clipRRect(kit::RRect::fromRectAndRadius(*c.clip, kit::Radius::circular(6)));
            else if (c.clip)
                canvas.clipRect(*c.clip);
            // The canvas route needs local coordinates, so the translation is taken off each place
            // and the canvas adds it back: under a shift of 0.4, place 2 is drawn at 1.6 and lands
            // on pixel 2. Without this the two routes would aim at different pixels.
            const QTransform t = canvas.deviceTransform();
            // Constructed once opacity, shift and clip are set, so the canvas it is given is
            // already in the state under test.
            PixelImages pixels(canvas);
            for (const QPoint& at : c.places) {
                if (onPixels)
                    pixels.draw(spanned, at);
                else
                    canvas.drawImage(image, {at.x() - t.dx(), at.y() - t.dy()},
                                     kit::Paint{.filterQuality = kit::FilterQuality::none});
            }
            // Ends painting before the image is returned, as a painter must not stay active on an
            // image that leaves its scope.
            painter.end();
            return target;
        };
        EXPECT_TRUE(draw(true) == draw(false)) << c.name;
    }
}

TEST(Markers, discColourFollowsTheTheme) {
    for (bool dark : {false, true}) {
        kit::OffscreenHost host({420, 320});
        host.setRoot(themed(chart({spline(threeMonths())}), dark));
        host.pumpAndSettle();
        // The spline itself is stroked, so the only fills at full progress are the discs of its
        // three markers.
        std::vector<PaintOp> discs;
        for (const PaintOp& op : opsOf(paintAt(host, 1), PaintOp::fill))
            discs.push_back(op);
        ASSERT_EQ(discs.size(), 3u);
        EXPECT_EQ(discs[0].color, dark ? QColor(Qt::black) : QColor(Qt::white));
    }
}

TEST(DataLabels, texts) {
    kit::OffscreenHost host({420, 320});
    host.setRoot(chart({spline(threeMonths())}));
    const auto& r = *drawnChartRef(host)->chartSeries->visibleSeriesRenderers[0];
    // The cases fix the label's number form: six decimals at most, rounded, with no trailing zeros
    // and no decimal point on whole numbers. So 7.1234567 becomes 7.123457, and the binary residue
    // of 0.30000000000000004 disappears.
    struct Case {
        Num value;
        QString text;
    } cases[] = {{100.0, u"100"_s},
                 {2.5, u"2.5"_s},
                 {7.1234567, u"7.123457"_s},
                 {-3.0, u"-3"_s},
                 {0.30000000000000004, u"0.3"_s},
                 {12, u"12"_s}};
    for (const Case& c : cases)
        EXPECT_EQ(getLabelText(c.value, r), c.text) << c.value.textForm().toStdString();
}

TEST(DataLabels, splinePeaksAndValleys) {
    kit::OffscreenHost host({420, 320});
    host.setRoot(chart({spline({{u"a"_s, 5}, {u"b"_s, 9}, {u"c"_s, 2}, {u"d"_s, 2}, {u"e"_s, 4}})}));
    const auto& r = *drawnChartRef(host)->chartSeries->visibleSeriesRenderers[0];
    // Labels go to the side the curve bends away from. The first point has a higher neighbour, so
    // its label goes below; 9 is a peak, so above; the first 2 follows a 9 and precedes an equal
    // value, so below; the last point is higher than the one before, so above. An inversed axis
    // swaps the sides, as the last check shows.
    struct Case {
        size_t index;
        ChartDataLabelAlignment expected;
    } cases[] = {{0, ChartDataLabelAlignment::bottom},
                 {1, ChartDataLabelAlignment::top},
                 {2, ChartDataLabelAlignment::bottom},
                 {4, ChartDataLabelAlignment::top}};
    for (const Case& c : cases)
        EXPECT_EQ(getActualPathDataLabelAlignment(r, c.index, false), c.expected) << c.index;
    EXPECT_EQ(getActualPathDataLabelAlignment(r, 1, true), ChartDataLabelAlignment::bottom) << "inversed";
}

TEST(DataLabels, contrastColours) {
    // The quoted brightness is the weighted sum of red, green and blue by 0.299, 0.587 and 0.114:
    // 75, 135 and 185 give 122.8. White text is chosen at 123 and black at 195, so the switch lies
    // between those two.
    EXPECT_EQ(getSaturationColor(kit::Color(0xFF4B87B9)), kit::Color(0xFFFFFFFF)) << "brightness 123";
    EXPECT_EQ(getSaturationColor(kit::Color(0xFFF8B195)), kit::Color(0xFF000000)) << "brightness 195";
    EXPECT_EQ(getSaturationColor(kit::Color(0xFFFFFFFF)), kit::Color(0xFF000000));
}

TEST(DataLabels, collisionsAndRects) {
    EXPECT_FALSE(isCollide(kit::Rect::fromLTWH(0, 0, 10, 10), {}));
    // The rects share only the square from 9 to 10 each way, and that is enough. In the next check
    // they share just the edge at x = 10, which does not count as a collision.
    EXPECT_TRUE(isCollide(kit::Rect::fromLTWH(0, 0, 10, 10), {kit::Rect::fromLTWH(9, 9, 5, 5)}));
    EXPECT_FALSE(isCollide(kit::Rect::fromLTWH(0, 0, 10, 10), {kit::Rect::fromLTWH(10, 0, 5, 5)})) << "touching";
    const kit::Rect clip = kit::Rect::fromLTRB(40, 10, 200, 100);
    // The first rect runs to 220, past the clip's right edge at 200, and must end at it. The
    // second is 300 wide against a clip of 160, and its left edge is the one that has to lie on
    // the clip.
    EXPECT_EQ(validateRect(kit::Rect::fromLTWH(180, 20, 40, 10), clip).right, 200);
    EXPECT_EQ(validateRect(kit::Rect::fromLTWH(0, 20, 300, 10), clip).left, 40) << "wider than the plot";
    EXPECT_EQ(validateRect(kit::Rect::fromLTWH(50, 0, 10, 10), clip).top, 10);
}

// Keeps an offscreen host together with the chart it shows, so the references handed out by
// renderer() stay good while the fixture lives and shows the same chart.
struct Labelled {
    kit::OffscreenHost host{{420, 320}};
    void show(std::vector<SeriesRef> series, NumericAxisProps y = {}) {
        host.setRoot(kit::make<KuCartesianChart>(
            {.primaryYAxis = std::make_shared<NumericAxis>(std::move(y)), .series = std::move(series)}));
        // Settling is required and not just tidy: labels are not made while the entry animation
        // runs, so a test that read them earlier would find none.
        host.pumpAndSettle();
    }
    const CartesianSeriesRenderer& renderer(size_t i = 0) {
        return *drawnChartRef(host)->chartSeries->visibleSeriesRenderers[i];
    }
};

SeriesRef labelledBars(Rows rows, ChartDataLabelAlignment alignment = ChartDataLabelAlignment::auto_,
                       bool showZero = true) {
    return makeSeries<BarSeries>(
        {.data = rowsData(std::move(rows)),
         .dataLabelSettings = {.isVisible = true, .labelAlignment = alignment, .showZeroValue = showZero}});
}

TEST(DataLabels, barPlacement) {
    Labelled chart;
    // The axis ends at 7, so the bar of 7 reaches the end of the plot and leaves its label no room
    // outside. The bar of 3 leaves four sevenths of the width free, enough for its label to stay
    // beyond the bar.
    chart.show({labelledBars(threeMonths(3, 7, 5))}, {.maximum = 7, .minimum = 0});
    const auto& points = *chart.renderer().dataPoints;
    const CartesianChartPoint& longest = points[1];
    ASSERT_TRUE(longest.extras().dataLabelRegion && longest.region);
    EXPECT_TRUE(longest.extras().labelInsideSegment) << "no room right of the longest bar: moved inside";
    EXPECT_LT(longest.extras().dataLabelRegion->right, longest.region->right);
    const CartesianChartPoint& shorter = points[0];
    EXPECT_FALSE(shorter.extras().labelInsideSegment);
    EXPECT_GT(shorter.extras().dataLabelRegion->left, shorter.region->right) << "outside, beyond the value end";
    EXPECT_EQ(shorter.extras().label, u"3"_s);
}

TEST(DataLabels, zeroValues) {
    for (bool show : {true, false}) {
        Labelled chart;
        chart.show({labelledBars(threeMonths(0, 7, 5), ChartDataLabelAlignment::middle, show)});
        const CartesianChartPoint& zero = chart.renderer().dataPoints->at(0);
        // A hidden zero has no label text at all, instead of an empty or invisible one, so label
        // code must expect the optional to be unset.
        EXPECT_EQ(zero.extras().label.has_value(), show);
        if (show) {
            EXPECT_EQ(*zero.extras().label, u"0"_s);
        }
    }
}

TEST(DataLabels, hiddenDuringTheEntryAnimation) {
    kit::OffscreenHost host({420, 320});
    host.setRoot(kit::make<KuCartesianChart>({.series = {labelledBars(threeMonths())}}));
    // A single frame 100 ms in falls inside the entry animation. The same list of points is read
    // again after settling, so the later frames must fill in the labels on these very points and
    // not on a new list.
    host.pump(std::chrono::milliseconds(100));
    const auto& points = *drawnChartRef(host)->chartSeries->visibleSeriesRenderers[0]->dataPoints;
    EXPECT_FALSE(points[0].extras().label.has_value()) << "the label layer skips series while the entry runs";
    host.pumpAndSettle();
    EXPECT_TRUE(points[0].extras().label.has_value());
    EXPECT_FALSE(chartState(host)->initialRender) << "the label layer ends the first rendering";
}

TEST(Legend, boundsAndPlacement) {
    // No position is given to the legend, so the chart chooses one by its shape: on the right when
    // wider than high, at the bottom when higher than wide.
    struct Case {
        const char* name;
        kit::Size host;
        LegendPosition position;
    } cases[] = {{"landscape", {620, 320}, LegendPosition::right}, {"portrait", {320, 520}, LegendPosition::bottom}};
    for (const Case& c : cases) {
        kit::OffscreenHost host(c.host);
        host.setRoot(kit::make<KuCartesianChart>(
            {.legend = std::make_shared<Legend>(LegendProps{.isVisible = true}),
             .series = {spline(threeMonths(), u"A"_s), spline(threeMonths(), u"B"_s), spline(threeMonths(), u"C"_s)}}));
        const KuCartesianChart& w = chartWidget(*chartState(host));
        const ChartLegend& legend = *w.chartLegend;
        ASSERT_TRUE(legend.legendShown) << c.name;
        EXPECT_EQ(w.props.legend->effectivePosition, c.position) << c.name;
        ASSERT_EQ(legend.legendCollections->size(), 3u);
        double widths = 0, tallest = 0;
        for (const LegendRenderContext& item : *legend.legendCollections) {
            const kit::Size text = measureText(item.text, w.props.legend->textStyle);
            // An item is its measured text plus fixed extras. Text less than 12 high still counts
            // as 12, so an item is never lower than 27.
            EXPECT_DOUBLE_EQ(item.size.width, 37 + text.width) << c.name;
            EXPECT_DOUBLE_EQ(item.size.height, 15 + std::max(text.height, 12.0)) << c.name;
            widths += item.size.width;
            tallest = std::max(tallest, item.size.height);
        }
        if (c.position == LegendPosition::bottom) {
            // Items at the bottom stand in one row, so their widths add up and only the tallest
            // counts for the height. With texts 10 wide the legend would be 3 * 47 + 15 = 156
            // wide.
            EXPECT_DOUBLE_EQ(legend.legendSize.width, widths + 15) << c.name;
            EXPECT_DOUBLE_EQ(legend.legendSize.height, tallest) << c.name;
            // The plot's container gives up space only on the side where the legend stands: height
            // for a legend below, width for one at the right.
            EXPECT_NEAR(chartState(host)->chartContainerRect.height(), legend.chartSize.height - tallest, 0.01);
        } else {
            EXPECT_NEAR(chartState(host)->chartContainerRect.width(), legend.chartSize.width - legend.legendSize.width,
                        0.01);
        }
        EXPECT_TRUE(host.errors().empty()) << c.name;
    }
}

TEST(Legend, overflowModes) {
    std::vector<SeriesRef> many;
    for (int i = 0; i < 12; ++i)
        many.push_back(spline(threeMonths(), u"Series number "_s + QString::number(i)));
    struct Case {
        LegendItemOverflowMode mode;
        const char* name;
    } cases[] = {{LegendItemOverflowMode::none, "none"},
                 {LegendItemOverflowMode::scroll, "scroll"},
                 {LegendItemOverflowMode::wrap, "wrap"}};
    for (const Case& c : cases) {
        // Higher than wide, so the legend takes the bottom, and twelve long names cannot fit in
        // one row of 320.
        kit::OffscreenHost host({320, 420});
        host.setRoot(kit::make<KuCartesianChart>(
            {.legend = std::make_shared<Legend>(LegendProps{.isVisible = true, .itemOverflowMode = c.mode}),
             .series = many}));
        const ChartLegend& legend = *chartWidget(*chartState(host)).chartLegend;
        const auto& items = *legend.legendCollections;
        if (c.mode == LegendItemOverflowMode::wrap) {
            EXPECT_TRUE(legend.wrapOverflow) << "more rows than 30% of the height";
            // One item's height above the 30% limit is allowed, since rows are whole and the limit
            // can fall inside one.
            EXPECT_LE(legend.legendSize.height, 0.3 * legend.chartSize.height + items[0].size.height);
        } else {
            EXPECT_TRUE(items[0].fitsInLegend) << c.name;
            EXPECT_FALSE(items.back().fitsInLegend) << c.name;
            // The legend is as wide as the items that fit plus 15. Items that do not fit stay in
            // the list with their flag cleared, so code that goes through the list has to check
            // the flag before it adds up widths.
            double fitting = 0;
            for (const LegendRenderContext& item : items)
                if (item.fitsInLegend) fitting += item.size.width;
            EXPECT_DOUBLE_EQ(legend.legendSize.width, fitting + 15) << c.name;
        }
        EXPECT_TRUE(host.errors().empty()) << c.name;
    }
}

TEST(Legend, barIconGeometry) {
    kit::Path path;
    EXPECT_TRUE(calculateLegendShapes(path, 21, 15, 12, 12, u"bar"_s));
    const auto bars = path.qpath().toSubpathPolygons();
    ASSERT_EQ(bars.size(), 3u);
    // The icon is asked for around 21, 15. Its first bar is 3.6 high and the second starts 5.3
    // below the first one's top; a third step gives 18.4, and 3.6 more is the expected bottom of
    // 22. The middle bar is the longest, reaching 8.5 right of 21, and the last is the shortest.
    EXPECT_NEAR(bars[0].boundingRect().left(), 12.5, 1e-9);
    EXPECT_NEAR(bars[0].boundingRect().right(), 24.6, 1e-9);
    EXPECT_NEAR(bars[0].boundingRect().top(), 7.8, 1e-9);
    EXPECT_NEAR(bars[0].boundingRect().bottom(), 11.4, 1e-9);
    EXPECT_NEAR(bars[1].boundingRect().right(), 29.5, 1e-9);
    EXPECT_NEAR(bars[1].boundingRect().top(), 13.1, 1e-9);
    EXPECT_NEAR(bars[2].boundingRect().right(), 18, 1e-9);
    EXPECT_NEAR(bars[2].boundingRect().bottom(), 22, 1e-9);
    kit::Path line;
    EXPECT_FALSE(calculateLegendShapes(line, 21, 15, 12, 12, u"spline"_s)) << "a spline icon is stroked";
}

TEST(EndToEnd, legendTapHidesAndShowsASeries) {
    kit::OffscreenHost host({620, 320});
    host.setRoot(kit::make<KuCartesianChart>(
        {.legend = std::make_shared<Legend>(LegendProps{.isVisible = true}),
         .series = {bars(threeMonths(3, 7, 5), u"2025"_s), bars(threeMonths(4, 2, 6), u"2026"_s)}}));
    host.pumpAndSettle();
    KuCartesianChartState& s = *chartState(host);
    const ChartRef c = drawnChartRef(host);
    const ChartLegend& legend = *c->chartLegend;
    // The legend stands right of the plot area, its items one under the other.
    const double left = 10 + legend.chartSize.width - legend.legendSize.width + 5;
    const double top = 10 + legend.chartSize.height / 2 - legend.legendSize.height / 2;
    // Both items have the same height, so one and a half heights below the legend's top is the
    // middle of the second. The 20 across moves the tap well into the item.
    const kit::Offset second{left + 20, top + legend.legendCollections->at(0).size.height * 1.5};
    const int redraws = s.redrawCount;
    host.tap(second);
    host.pumpAndSettle();
    // Counted from before the tap, so that exactly one redraw is owed to it, whatever the chart
    // did while settling.
    EXPECT_EQ(s.redrawCount, redraws + 1);
    ASSERT_EQ(s.legendToggleStates.size(), 1u);
    EXPECT_EQ(s.legendToggleStates[0].text, u"2026"_s);
    // The redraw puts a new widget in place, and the one held in c still describes the chart
    // before the tap. The state reference stays good.
    const ChartRef after = drawnChartRef(host);
    EXPECT_EQ(after->chartSeries->visibleSeriesRenderers[1]->visible, false);
    EXPECT_TRUE(after->chartLegend->legendCollections->at(1).isToggled) << "greyed";
    const QString path = screenshotPath(u"chart_legend_toggled.png"_s);
    host.image().save(path);
    std::cout << "screenshot: " << path.toStdString() << "\n";
    // The same point works again because hiding a series leaves its legend item where it was. The
    // second tap removes the stored toggle and does not add another.
    host.tap(second);
    host.pumpAndSettle();
    EXPECT_TRUE(s.legendToggleStates.empty());
    EXPECT_EQ(drawnChartRef(host)->chartSeries->visibleSeriesRenderers[1]->visible, true);
}

TEST(EndToEnd, zoomRedraws) {
    auto zoom = std::make_shared<ZoomPanBehavior>();
    zoom->enableMouseWheelZooming = true;
    kit::OffscreenHost host({420, 320});
    host.setRoot(kit::make<KuCartesianChart>(
        {.zoomPanBehavior = zoom, .series = {spline(threeMonths()), spline(threeMonths(1, 2, 3))}}));
    host.pumpAndSettle();
    KuCartesianChartState& s = *chartState(host);
    const kit::Rect clip = drawnChartRef(host)->chartAxis->seriesClipRect;
    const double before = drawnChartRef(host)->props.primaryXAxis->visibleRange->delta->toDouble();
    // The clip is in the chart's inner coordinates, so 10 is added each way to reach the host's. A
    // negative turn zooms in, which shortens the visible range.
    host.scroll({10 + clip.center().dx, 10 + clip.center().dy}, {0, -20});
    host.pumpAndSettle();
    EXPECT_EQ(s.redrawCount, 1);
    EXPECT_EQ(s.zoomedState, true);
    EXPECT_LT(drawnChartRef(host)->props.primaryXAxis->visibleRange->delta->toDouble(), before);
    EXPECT_TRUE(host.errors().empty());
}

// A chart in a page that scrolls: a wheel turn that zooms the chart leaves the page where it is, one that cannot
// zoom (out, at the whole view already) scrolls the page.
TEST(EndToEnd, aWheelTurnThatZoomsLeavesThePageStill) {
    auto zoom = std::make_shared<ZoomPanBehavior>();
    zoom->enableMouseWheelZooming = true;
    // The page starts scrolled by 50, away from both ends, so an unwanted scroll either way would
    // show. Its content is 1000 high in a window of 320, which leaves room to scroll further.
    auto page = std::make_shared<kit::ScrollController>(50);
    kit::OffscreenHost host({420, 320});
    host.setRoot(kit::make<kit::SingleChildScrollView>(
        {.controller = page,
         .child = kit::make<kit::Column>(
             {.children = {
                  kit::make<kit::SizedBox>({.height = 100}),
                  kit::make<kit::SizedBox>({.height = 300,
                                            .child = kit::make<KuCartesianChart>(
                                                {.zoomPanBehavior = zoom, .series = {spline(threeMonths())}})}),
                  kit::make<kit::SizedBox>({.height = 600})}})}));
    host.pumpAndSettle();
    // Looks the chart up on each call, because a zoom redraws it and an older widget would give
    // the older range.
    const auto delta = [&] { return drawnChartRef(host)->props.primaryXAxis->visibleRange->delta->toDouble(); };
    const double whole = delta();
    // At page offset 50 the chart covers 50 to 350 of the window and at 70 it covers 30 to 330, so
    // the pointer is over it for all three turns.
    const kit::Offset over{210, 200};
    // The turns depend on their order. The second one restores the whole range, which still uses
    // up the turn, so the page stays at 50; only the third finds nothing left to zoom, and its 20
    // go to the page, making 70.
    struct Turn {
        const char* what;
        double dy;
        bool zoomed;
        double pageAfter;
    } turns[] = {{"in", -20, true, 50}, {"out to the whole view", 20, false, 50}, {"out past it", 20, false, 70}};
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.what);
        host.scroll(over, {0, t.dy});
        host.pumpAndSettle();
        EXPECT_EQ(delta() < whole, t.zoomed);
        EXPECT_DOUBLE_EQ(page->offset(), t.pageAfter);
    }
}

TEST(ChartScreenshot, barsWithLabelsAndLegendAndSplineWithMarkers) {
    struct Case {
        QString file;
        std::vector<SeriesRef> series;
    } cases[] = {
        {u"chart_bars_labels_legend.png"_s,
         {makeSeries<BarSeries>(
              {.data = rowsData(threeMonths(3, 7, 5)), .name = u"2025"_s, .dataLabelSettings = {.isVisible = true}}),
          makeSeries<BarSeries>({.data = rowsData(threeMonths(4, 2, 6)),
                                 .name = u"2026"_s,
                                 .dataLabelSettings = {.isVisible = true, .useSeriesColor = true}})}},
        {u"chart_spline_markers.png"_s,
         {makeSeries<SplineSeries>(
             {.data = rowsData({{u"Mon"_s, 12}, {u"Tue"_s, 30}, {u"Wed"_s, 22}, {u"Thu"_s, 41}, {u"Fri"_s, 35}}),
              .name = u"Visits"_s,
              .dataLabelSettings = {.isVisible = true}})}},
    };
    for (const Case& c : cases) {
        kit::OffscreenHost host({520, 340});
        // Only saving and the absence of errors are checked; the images are there to be looked at.
        // The white box gives the chart an opaque ground in the saved file.
        host.setRoot(kit::make<kit::ColoredBox>(
            {.color = kit::Colors::white,
             .child = kit::make<KuCartesianChart>({.title = {.text = u"Monthly sales"_s},
                                                   .legend = std::make_shared<Legend>(LegendProps{
                                                       .isVisible = true, .position = LegendPosition::bottom}),
                                                   .series = c.series})}));
        host.pumpAndSettle();
        ASSERT_TRUE(host.image().save(screenshotPath(c.file)));
        std::cout << "screenshot: " << screenshotPath(c.file).toStdString() << "\n";
        EXPECT_TRUE(host.errors().empty());
    }
}

} // namespace

namespace {

TEST(Templates, listsStayEmpty) {
    kit::OffscreenHost host({620, 320});
    host.setRoot(kit::make<KuCartesianChart>({.legend = std::make_shared<Legend>(LegendProps{.isVisible = true}),
                                              .series = {spline(threeMonths(), u"A"_s)}}));
    KuCartesianChartState& s = *chartState(host);
    EXPECT_TRUE(chartWidget(s).chartLegend->legendShown) << "laid out in the first layout";
    // Redrawn several times because a list that was appended to and not cleared would show itself
    // only from one redraw to the next.
    for (int i = 0; i < 3; ++i) {
        s.redraw();
        host.pumpAndSettle();
        EXPECT_TRUE(s.templates.empty());
        EXPECT_TRUE(s.dataLabelTemplateRegions.empty());
    }
    EXPECT_TRUE(s.bindCartesianLegendTemplateWidgets().empty());
}

} // namespace

namespace {

// A piece whose previous coordinates were not numbers starts from where its points lay on the previous axes when
// the axes moved, instead of jumping to its new place.
TEST(Spline, pieceWithoutPreviousNumbersMorphsFromTheOldAxes) {
    kit::OffscreenHost host({420, 320});
    host.setRoot(chart({spline(threeMonths(3, 7, 5), u"A"_s)}));
    host.pumpAndSettle();
    // Only startX is spoilt, yet the whole piece is then expected to take its previous coordinates
    // from the old axes, the end point included. This must come after settling and before the new
    // root, so that the next update finds these segments as the previous ones.
    for (const auto& segment : drawnChartRef(host)->chartSeries->visibleSeriesRenderers[0]->segments)
        static_cast<SplineSegment&>(*segment).startX = std::nan("");
    host.setRoot(chart({spline(threeMonths(3, 70, 5), u"A"_s)}));
    // One frame and no settling: the update has then set up the morph, and the previous
    // coordinates can be read while it is under way.
    host.pump();
    const ChartRef c = drawnChartRef(host);
    const auto& r = *c->chartSeries->visibleSeriesRenderers[0];
    ASSERT_FALSE(r.segments.empty());
    const auto& piece = static_cast<const SplineSegment&>(*r.segments[0]);
    ASSERT_TRUE(piece.needAnimate.has_value());
    EXPECT_TRUE(*piece.needAnimate) << "the y axis grew";
    ASSERT_TRUE(piece.previousStartY && piece.previousEndY);
    const auto& state = *c->chartState;
    const AxisRef oldY = getOldAxis(*r.yAxis, state.oldAxes), oldX = getOldAxis(*r.xAxis, state.oldAxes);
    ASSERT_TRUE(oldX && oldY);
    // Places the new value of 70 with the axes of before the change, using the same transposition
    // and plot rect as the piece. The morph therefore starts from the new data seen on the old
    // scale, not from where the old value 7 was drawn.
    const ChartLocation end = calculatePoint(r.dataPoints->at(1).xValue, r.dataPoints->at(1).yValue, oldX.get(),
                                             oldY.get(), c->transposed, piece.plotRect);
    EXPECT_DOUBLE_EQ(*piece.previousEndY, end.y) << "Feb's 70 on the old axis";
    EXPECT_FALSE(std::isnan(*piece.previousStartX));
    // Equal values would mean that the end point has no way to travel, and the check on the old
    // axis above would prove nothing.
    EXPECT_NE(*piece.previousEndY, piece.endY);
}

} // namespace

// Markers of dense series are copied from stamps kept per look: with more series than looks kept, taking turns
// (and fading in, each frame a look of its own), each series' markers are drawn, as it draws them when it is the only
// one with markers. The series lie in bands of their own.
TEST(Markers, stampsOfSeriesThatTakeTurnsAreTheirOwn) {
    constexpr int kSeries = 5, kPoints = 500;
    // Builds the same five lines each time and varies only the markers: no argument shows them on
    // all series, an index on that series alone, and -1 on none. Differences between the images
    // can then come only from markers.
    const auto chartWith = [](std::optional<int> markersOf) {
        std::vector<SeriesRef> series;
        for (int k = 0; k < kSeries; ++k) {
            Rows rows;
            // Series k stays between 30k and 30k + 10, so series 2 lies from 60 to 70 and 20 units
            // separate it from the next. The remainder runs through 0 to 10, which makes each line
            // use its full band.
            for (int i = 0; i < kPoints; ++i)
                rows.push_back({ChartValue(QString::number(i)), ChartValue(k * 30 + double((i * 37) % 11))});
            series.push_back(makeSeries<SplineSeries>(
                {.data = rowsData(std::move(rows)), .markerSettings = {.isVisible = !markersOf || *markersOf == k}}));
        }
        return themed(kit::make<KuCartesianChart>(
            {.primaryXAxis = std::make_shared<CategoryAxis>(),
             .primaryYAxis = std::make_shared<NumericAxis>(NumericAxisProps{.maximum = 150, .minimum = -10}),
             .series = std::move(series)}));
    };
    kit::OffscreenHost all({240, 400});
    all.setRoot(chartWith(std::nullopt));
    all.pumpAndSettle();
    const QImage every = all.image().copy();
    kit::OffscreenHost none({240, 400});
    none.setRoot(chartWith(-1));
    none.pumpAndSettle();
    for (int k = 0; k < kSeries; ++k) {
        kit::OffscreenHost alone({240, 400});
        alone.setRoot(chartWith(k));
        alone.pumpAndSettle();
        // The band comes from where the points were placed, skipping those without a location. If
        // none had one, top would stay above bottom and the assertion would stop the test before a
        // meaningless comparison.
        double top = 1e9, bottom = -1e9;
        for (const CartesianChartPoint& p : *chartState(alone)->seriesRenderers[size_t(k)]->dataPoints)
            if (p.location) top = std::min(top, p.location->y), bottom = std::max(bottom, p.location->y);
        ASSERT_LT(top, bottom) << "series " << k;
        // Adds 8 pixels above and below for the markers' extent. For locations from 100.6 to 130.2
        // it starts at 92 and is 29 + 17 = 46 high. The gap between neighbouring series is wide
        // enough for these margins not to reach another series' line.
        const QRect band(0, int(top) - 8, every.width(), int(bottom - top) + 17);
        // The first comparison alone would also pass if no markers were drawn in either image. The
        // second one rules that out by requiring a difference from the chart without markers.
        EXPECT_TRUE(every.copy(band) == alone.image().copy(band)) << "series " << k;
        EXPECT_FALSE(every.copy(band) == none.image().copy(band)) << "series " << k << ": its markers are drawn";
    }
}
