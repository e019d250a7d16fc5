#pragma once
// A theme that changes smoothly: colours blend from the old theme to the new over the duration; every other
// setting switches half-way.
#include "kit/animation/Curves.h"
#include "kit/material/Theme.h"

namespace kit {

ThemeData lerpThemeData(const ThemeData& a, const ThemeData& b, double t);

struct AnimatedThemeProps {
    KeyRef key{};
    ThemeData data{};
    Duration duration = std::chrono::milliseconds(200);
    CurveRef curve{};
    WidgetRef child{};
};
class AnimatedTheme : public PropsWidget<StatefulWidget, AnimatedThemeProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
};

} // namespace kit
