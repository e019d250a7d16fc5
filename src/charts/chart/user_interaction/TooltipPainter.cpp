/*
 * Places and paints a chart's tooltip bubble and runs the widget layer that hosts it. Each build
 * of the layer makes a fresh painter and hands it to the chart through bind; the layer then draws
 * it at the current pop-up value while its show flag is set. finishShow replays the pop-up, renews
 * the hide timer and asks for a repaint, and hideNow takes the bubble down. The chart and the
 * timer hold the layer weakly, so a call that comes after it has gone finds nothing to repaint.
 */
#include "charts/chart/user_interaction/TooltipPainter.h"

#include "charts/chart/utils/RepaintTickerState.h"
#include "charts/common/utils/ChartText.h"
#include "kit/animation/Curves.h"
#include "kit/animation/Tween.h"
#include "kit/painting/Canvas.h"
#include "kit/widgets/Basic.h"

#include <algorithm>

namespace charts {

namespace {

// Left and top edges inside, right and bottom outside.
bool inBand(kit::Offset p, double left, double right, const kit::Rect& b) {
    return kit::Rect::fromLTRB(left, b.top - 20, right, b.bottom + 20).contains(p);
}

} // namespace

// The side flags choose the nose only; the bubble's own position comes from the clamping further
// down. The left band is tested first, so at most one flag is set.
TooltipPlacement calculateTooltipPlacement(kit::Offset anchor, kit::Size size, double tipGap, const kit::Rect& b) {
    TooltipPlacement out;
    const double w = size.width, h = size.height;
    if (inBand(anchor, b.left - 5, b.left + 20, b))
        out.noseAtLeft = true;
    else if (inBand(anchor, b.right - 20, b.right + 5, b))
        out.noseAtRight = true;
    double top;
    // Room above is measured from y 0. With h 30, tipGap 0 and an anchor at y 100 the bubble spans
    // 65 to 95 and the tip is at 100.
    if (anchor.dy > h + 10 && anchor.dy > b.top) {
        out.isTop = true;
        top = anchor.dy - h - tipGap - 5;
        out.tip = {anchor.dx, anchor.dy - tipGap};
    } else {
        const double base = anchor.dy >= b.top ? anchor.dy : b.top;
        top = base + tipGap + 5;
        out.tip = {anchor.dx, base + tipGap};
    }
    double left = anchor.dx - w / 2;
    // Clamping comes first, the inset of 5 after it. With b from 0 to 300, w 80 and an anchor at x
    // 290, left goes from 250 to 220 and then 215, which leaves 5 free on the right.
    if (left < b.left)
        left = b.left;
    else if (anchor.dx + w / 2 > b.right)
        left = b.right - w;
    if (left <= b.left + 5)
        left += 5;
    else if (left + w >= b.right - 5)
        left -= 5;
    out.bubble = kit::Rect::fromLTWH(left, top, w, h);
    return out;
}

kit::Path tooltipNosePath(const TooltipPlacement& p, const kit::Rect& d, double anchorX) {
    kit::Path path;
    const kit::Offset t = p.tip;
    // A side nose runs from the edge facing the anchor to half the bubble's height. The bubble is
    // filled after it in the same colour and covers the inner part.
    auto side = [&](double x, double y) {
        path.moveTo(x, y);
        path.lineTo(t.dx, t.dy);
        path.lineTo(x, d.top + d.height() / 2);
        path.lineTo(x, y);
    };
    if (p.noseAtRight)
        side(d.right - 20, p.isTop ? d.bottom : d.top);
    else if (p.noseAtLeft)
        side(d.left + 20, p.isTop ? d.bottom : d.top);
    else {
        // g is 2.5, so the base reaches 7.5 to either side of the anchor. The base follows the
        // scaled rectangle while the tip stays where the placement put it.
        const double a = anchorX - 5, b = anchorX + 5, g = (b - a) / 4, e = p.isTop ? d.bottom : d.top;
        path.moveTo(a - g, e);
        path.lineTo(t.dx, t.dy);
        path.lineTo(b + g, e);
        path.lineTo(a + g, e);
    }
    return path;
}

void TooltipPainter::startHideTimer(std::function<void()> onHide) {
    hideTimer = base::currentClock().singleShot(std::chrono::milliseconds(3000), std::move(onHide));
}

// show goes down before the repaint, so the paint that follows draws nothing. With both values
// cleared, the next show of the same point counts as new.
void TooltipPainter::hideNow(const TooltipLayerLink& layer) {
    auto l = layer.lock();
    if (l) (*l)->show = false;
    currentValue.reset();
    previousValue.reset();
    if (l) (*l)->repaint();
    isHidden = true;
}

void TooltipPainter::finishShow(const TooltipLayerLink& layer, bool hovering) {
    auto l = layer.lock();
    if (!l) return;
    // An empty previousValue is what replays the pop-up; a caller moving to another point has to
    // reset it first, or the bubble moves there without a replay.
    if (currentValue && !previousValue) {
        (*l)->restartPopup();
        previousValue = currentValue;
    }
    cancelTimer();
    // A hover over a cartesian point keeps its bubble; every other show goes 3000 ms after the last one.
    if (!hovering || !isPointHit) {
        TooltipLayerLink weakLayer = layer;
        // The callback uses this, so build and dispose cancel the timer before the layer drops its
        // painter.
        startHideTimer([this, weakLayer] {
            if (weakLayer.lock()) hideNow(weakLayer);
        });
    }
    (*l)->repaint();
}

void TooltipPainter::renderTooltip(kit::Canvas& canvas, const TooltipColors& colors, double v) {
    markerSize = 0;
    const kit::TextStyle body{.color = colors.label, .fontSize = 12};
    kit::TextStyle bold = body;
    bold.fontWeight = kit::FontWeight::w700();
    const QString bodyText = text.value_or(QString());
    const QString headerText = header.value_or(QString());
    const kit::Size ts = measureText(bodyText, body);
    double headerBlock = 0, contentWidth = ts.width;
    if (!headerText.isEmpty()) {
        const kit::Size hs = measureText(headerText, bold);
        headerBlock = hs.height + 10;
        contentWidth = std::max(ts.width, hs.width);
    }
    // The smaller radius is written back to the field, so a later, wider text keeps it until the
    // field is set again.
    if (contentWidth < 10) {
        contentWidth = 10;
        cornerRadius = std::min(cornerRadius, 5.0);
    }
    cornerRadius = std::min(cornerRadius, 15.0);
    if (!anchorX || !anchorY || (bodyText.isEmpty() && headerText.isEmpty())) return;
    double extra = 15;
    if (withMarker) {
        markerSize = 5;
        extra = 17;
    }
    // Taken at full scale: a body of 40 by 14 without a header gives 55 by 24, or 67 by 24 with
    // the marker.
    const kit::Size size{contentWidth + 2 * markerSize + extra, ts.height + headerBlock + 10};
    placement = calculateTooltipPlacement({*anchorX, *anchorY}, size, tipGap, boundaryRect);
    // Stopping after the placement keeps that field current even while nothing is drawn.
    if (isHidden) return;
    const kit::Rect& b = placement.bubble;
    const kit::Rect d = kit::Rect::fromLTWH(b.left + b.width() / 2 - v * b.width() / 2,
                                            b.top + b.height() / 2 - v * b.height() / 2, v * b.width(), v * b.height());
    kit::Path bubble;
    bubble.addRRect(kit::RRect::fromRectAndRadius(d, kit::Radius::circular(cornerRadius)));
    const kit::Path nose = tooltipNosePath(placement, d, *anchorX);
    const kit::Color fill = colors.fill.withAlpha(255);
    const kit::Paint border{.color = kit::Color(0x00000000), .style = kit::PaintingStyle::stroke, .strokeWidth = 0};
    if (v > 0.85) canvas.drawShadow(nose, fill, 2.5, true);
    canvas.drawShadow(bubble, fill, 2.5, true);
    if (v > 0.85) {
        canvas.drawPath(nose, kit::Paint{.color = fill});
        canvas.drawPath(nose, border);
    }
    canvas.drawPath(bubble, kit::Paint{.color = fill});
    canvas.drawPath(bubble, border);

    kit::TextStyle scaled = body;
    scaled.fontSize = 12 * v;
    // ts belongs to font size 12; the text is measured again at the scaled size, or it would sit
    // off centre during the pop-up.
    const kit::Size st = measureText(bodyText, scaled);
    if (headerText.isEmpty()) {
        drawText(canvas, bodyText,
                 {d.left + 2 * markerSize + d.width() / 2 - st.width / 2, d.top + d.height() / 2 - st.height / 2},
                 scaled);
    } else {
        kit::TextStyle scaledBold = bold;
        scaledBold.fontSize = 12 * v;
        const kit::Size hs = measureText(headerText, scaledBold);
        drawText(canvas, headerText, {d.left + d.width() / 2 - hs.width / 2, d.top + 5}, scaledBold);
        if (v > 0.5)
            canvas.drawLine(
                {d.left + 10, d.top + hs.height + 10}, {d.right - 10, d.top + hs.height + 10},
                kit::Paint{.color = colors.label, .style = kit::PaintingStyle::stroke, .strokeWidth = 0.5 * v});
        drawText(canvas, bodyText, {d.left + 2 * markerSize + d.width() / 2 - st.width / 2, d.bottom - st.height - 5},
                 scaled);
    }
    if (withMarker) {
        // The marker's centre takes the place where the body would start without one; the body is
        // moved right by 10, which leaves 5 between them at v 1.
        const kit::Offset c{d.left + d.width() / 2 - st.width / 2, d.bottom - st.height / 2 - markerSize};
        const kit::Rect oval = kit::Rect::fromCenter(c, 2 * markerSize * v, 2 * markerSize * v);
        canvas.drawOval(oval, kit::Paint{.color = markerColor.withAlpha(255)});
        canvas.drawOval(
            oval, kit::Paint{.color = kit::Color(0xFFFFFFFF), .style = kit::PaintingStyle::stroke, .strokeWidth = 1});
    }
}

namespace {

class TooltipLayerPainter : public kit::CustomPainter {
public:
    TooltipLayerPainter(const TooltipLayerControl* layer, std::shared_ptr<TooltipPainter> painter,
                        std::shared_ptr<kit::Animation<double>> popup, std::shared_ptr<kit::Listenable> repaint,
                        TooltipColors colors)
        : CustomPainter(std::move(repaint))
        , layer_(layer)
        , painter_(std::move(painter))
        , popup_(std::move(popup))
        , colors_(colors) {}
    void paint(kit::Canvas& canvas, kit::Size) const override {
        // The pop-up value is read at paint time, so one painter serves the whole animation.
        if (layer_->show) painter_->renderTooltip(canvas, colors_, popup_->value());
    }
    bool shouldRepaint(const kit::CustomPainter&) const override { return true; }

private:
    const TooltipLayerControl* layer_;
    std::shared_ptr<TooltipPainter> painter_;
    std::shared_ptr<kit::Animation<double>> popup_;
    TooltipColors colors_;
};

class ChartTooltipRendererState : public RepaintTickerState<ChartTooltipRenderer>, public TooltipLayerControl {
public:
    kit::WidgetRef build(kit::BuildContext&) override {
        controller->setDuration(std::chrono::milliseconds(300));
        // The value rests for the first 30 ms and arrives at 240 of the 300. The curve's 1.275
        // carries it past 1 on the way, so the bubble briefly grows beyond its size.
        auto popup = std::make_shared<kit::CurvedAnimation>(
            controller, std::make_shared<const kit::Interval>(
                            0.1, 0.8, std::make_shared<const kit::Cubic>(0.175, 0.885, 0.32, 1.275)));
        controller->forward(0.0);
        // The old painter's timer would otherwise hide the layer that the new painter now serves.
        // show survives the rebuild, but the new painter draws nothing until it is given an
        // anchor.
        if (painter_) painter_->cancelTimer();
        painter_ = std::make_shared<TooltipPainter>();
        if (widget().props.bind) widget().props.bind(self_, painter_);
        return kit::make<kit::CustomPaint>({.painter = std::make_shared<const TooltipLayerPainter>(
                                                this, painter_, popup, repaintNotifier, widget().props.colors)});
    }
    void dispose() override {
        if (painter_) painter_->cancelTimer();
        RepaintTickerState::dispose();
    }
    void restartPopup() override { controller->forward(0.0); }
    // Storing a new count gives the notifier a change even when nothing else differs.
    void repaint() override { repaintNotifier->setValue(repaintNotifier->value() + 1); }

private:
    std::shared_ptr<TooltipPainter> painter_{};
    // Links to the layer are weak pointers to this holder, so they expire with the state and do
    // not keep it alive.
    std::shared_ptr<TooltipLayerControl*> self_ = std::make_shared<TooltipLayerControl*>(this);
};

} // namespace

std::unique_ptr<kit::State> ChartTooltipRenderer::createState() const {
    return std::make_unique<ChartTooltipRendererState>();
}

} // namespace charts
