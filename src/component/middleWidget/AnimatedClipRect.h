#pragma once
// Opens and closes its child by clipping it to a share of its full size, animated on each change of `open`.
#include "kit/animation/Curves.h"
#include "kit/painting/Geometry.h"
#include "kit/widgets/Framework.h"

struct AnimatedClipRectProps {
    kit::KeyRef key{};
    kit::WidgetRef child{};
    bool open = true;
    bool horizontalAnimation = false;
    bool verticalAnimation = true;
    kit::Alignment alignment = kit::Alignment::center();
    kit::Duration duration = std::chrono::seconds(1);
    kit::CurveRef curve = kit::Curves::bounceOut;
    kit::CurveRef reverseCurve = kit::Curves::bounceIn;
};
class AnimatedClipRect : public kit::PropsWidget<kit::StatefulWidget, AnimatedClipRectProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
};
