#pragma once
// A scroll bar of its own beside a scroll view: a track `thickness` across with a thumb that follows the
// controller and scrolls it when dragged.
#include "kit/painting/Geometry.h"
#include "kit/widgets/Framework.h"

#include <optional>

namespace kit {
class ScrollController;
}

struct ScrollbarNormProps {
    kit::KeyRef key{};
    std::shared_ptr<kit::ScrollController> controller{};
    double thickness = 10;
    kit::Color color{0x8A000000};
};
class ScrollbarNorm : public kit::PropsWidget<kit::StatefulWidget, ScrollbarNormProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;

    static constexpr double kMinThumb = 50;
    struct Thumb {
        double length = 0;
        double freeTrack = 0;
    };
    // The thumb for a track of `track` over a maximum scroll extent of `extent`.
    static Thumb thumbFor(double track, double extent);
    // Where the thumb stands for a scroll offset; 0 when the thumb cannot move.
    static double offsetForPixels(double pixels, double extent, double freeTrack);
    // The scroll offset a thumb position asks for; none when the thumb cannot move or nothing scrolls.
    static std::optional<double> pixelsForOffset(double thumbOffset, double extent, double freeTrack);
};

class ScrollbarNormState : public kit::StateOf<ScrollbarNorm> {
public:
    void initState() override;
    void didUpdateWidget(const kit::StatefulWidget& oldWidget) override;
    void dispose() override;
    kit::WidgetRef build(kit::BuildContext& context) override;
    // Rebuilds while the bar is shown; ignored afterwards.
    void refresh();

    double thumbOffset() const { return thumbOffset_; }
    double freeTrack() const { return freeTrack_; }
    bool active() const { return active_; }

private:
    void listen();
    void unlisten();
    void follow();
    void dragBy(double delta);
    void setActive(bool on);

    double thumbOffset_ = 0;
    double freeTrack_ = 0;
    bool active_ = false;
    int listener_ = 0;
    kit::ScrollController* listened_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
