#pragma once
// A busy indicator: concentric discs that grow outwards and fade, repeating.
#include "kit/animation/Curves.h"
#include "kit/rendering/RenderProxyBox.h"
#include "kit/widgets/Framework.h"

struct WaterRippleProps {
    kit::KeyRef key{};
    kit::Color color{0xFF2196F3};
    // One growth of a disc into the place of the next.
    kit::Duration duration{std::chrono::milliseconds(800)};
    kit::CurveRef curve = kit::Curves::linear;
    // Discs shown: count + 1.
    int count = 3;
};
class WaterRipple : public kit::PropsWidget<kit::StatefulWidget, WaterRippleProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
};

class WaterRipplePainter : public kit::CustomPainter {
public:
    WaterRipplePainter(double progress, int count, kit::Color color)
        : progress(progress)
        , count(count)
        , color(color) {}
    void paint(kit::Canvas& canvas, kit::Size size) const override;
    bool shouldRepaint(const kit::CustomPainter& old) const override;

    struct Disc {
        double radius;
        int alpha;
    };
    // Largest first.
    static std::vector<Disc> discs(double progress, int count, kit::Size size);

    const double progress;
    const int count;
    const kit::Color color;
};
