#pragma once

#include "kit/widgets/Framework.h"

namespace kit {

// Pull-to-refresh in the material style: pulling a vertical scroll view down past its top brings a spinner down
// from the edge; let go far enough and the spinner turns while `onRefresh` runs, until it calls `done`.
struct RefreshIndicatorProps {
    KeyRef key{};
    // How far below the edge the spinner rests while refreshing.
    double displacement = 40;
    double edgeOffset = 0;
    std::optional<Color> color{};           // the theme's primary colour when unset
    std::optional<Color> backgroundColor{}; // the theme's canvas colour when unset
    double strokeWidth = 2;
    // What assistive technology reads for the spinner.
    std::optional<QString> semanticsLabel{};
    std::optional<QString> semanticsValue{};
    std::function<void(std::function<void()> done)> onRefresh{};
    WidgetRef child{};
};
class RefreshIndicator : public PropsWidget<StatefulWidget, RefreshIndicatorProps> {
public:
    using PropsWidget::PropsWidget;
    // The pull that arms a refresh, as a share of the view's height.
    static constexpr double kDragExtentShare = 0.25;
    std::unique_ptr<State> createState() const override;
};

class RefreshIndicatorState;
// Starts a refresh as if the user had pulled (for a refresh button or a first load).
void showRefreshIndicator(RefreshIndicatorState& state);

} // namespace kit
