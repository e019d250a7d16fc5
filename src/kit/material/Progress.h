#pragma once

// Progress indicators (a bar and a ring, determinate or running) and the badge over an icon.

#include "kit/material/Theme.h"
#include "kit/widgets/Basic.h"

namespace kit {

struct ProgressProps {
    KeyRef key{};
    std::optional<double> value{}; // 0..1; unset: indeterminate, animated
    std::optional<Color> backgroundColor{};
    std::optional<Color> color{};
    std::optional<double> minHeight{}; // the bar's thickness
    double strokeWidth = 4;            // the ring's stroke
    std::optional<QString> semanticsLabel{};
};

class LinearProgressIndicator : public StatefulWidget {
public:
    using Props = ProgressProps;
    explicit LinearProgressIndicator(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    std::unique_ptr<State> createState() const override;
};

class CircularProgressIndicator : public StatefulWidget {
public:
    using Props = ProgressProps;
    explicit CircularProgressIndicator(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    std::unique_ptr<State> createState() const override;
};

// A small label (or a dot when it has none) over the top end corner of its child.
struct BadgeProps {
    KeyRef key{};
    std::optional<Color> backgroundColor{};
    std::optional<Color> textColor{};
    double smallSize = 6;
    double largeSize = 16;
    std::optional<TextStyle> textStyle{};
    std::optional<EdgeInsets> padding{};
    Offset offset{};
    bool isLabelVisible = true;
    WidgetRef label{};
    WidgetRef child{};
};
class Badge : public PropsWidget<StatelessWidget, BadgeProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

} // namespace kit
