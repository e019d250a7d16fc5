#pragma once
// The colours that charts take where their settings leave them open, for a light and a dark appearance.

#include "kit/painting/Geometry.h"
#include "kit/widgets/Framework.h"
#include "kit/widgets/MediaQuery.h"

#include <cstddef>

namespace charts {

using kit::Brightness;

struct KuChartThemeData {
    explicit KuChartThemeData(Brightness brightness = Brightness::light);

    Brightness brightness;
    kit::Color backgroundColor;
    kit::Color axisLabelColor;
    kit::Color axisTitleColor;
    kit::Color axisLineColor;
    kit::Color majorGridLineColor;
    kit::Color minorGridLineColor;
    kit::Color majorTickLineColor;
    kit::Color minorTickLineColor;
    kit::Color titleTextColor;
    kit::Color titleBackgroundColor;
    kit::Color legendTextColor;
    kit::Color legendTitleColor;
    kit::Color legendBackgroundColor;
    kit::Color plotAreaBackgroundColor;
    kit::Color plotAreaBorderColor;
    kit::Color crosshairLineColor;
    kit::Color crosshairBackgroundColor;
    kit::Color crosshairLabelColor;
    kit::Color tooltipColor;
    kit::Color tooltipLabelColor;
    kit::Color tooltipDividerColor;
    kit::Color selectionRectColor;
    kit::Color selectionRectBorderColor;
    kit::Color selectionTooltipConnectorLineColor;

    // Equal when every colour is; the brightness is not compared.
    bool operator==(const KuChartThemeData& other) const;
    std::size_t hash() const;
};

struct KuThemeData {
    Brightness brightness = Brightness::light;
    KuChartThemeData chartThemeData{};

    static KuThemeData light() { return {Brightness::light, KuChartThemeData(Brightness::light)}; }
    static KuThemeData dark() { return {Brightness::dark, KuChartThemeData(Brightness::dark)}; }
    bool operator==(const KuThemeData& other) const {
        return brightness == other.brightness && chartThemeData == other.chartThemeData;
    }
    std::size_t hash() const;
};

// Gives a subtree its own theme records; without one, charts follow the brightness of the application's ambient
// theme, and the caller rebuilds when that theme changes.
struct KuThemeProps {
    kit::KeyRef key{};
    KuThemeData data{};
    kit::WidgetRef child{};
};
class KuTheme : public kit::PropsWidget<kit::InheritedWidget, KuThemeProps> {
public:
    using PropsWidget::PropsWidget;
    bool updateShouldNotify(const kit::InheritedWidget& old) const override;
    static KuThemeData of(kit::BuildContext& context);
};

struct KuChartThemeProps {
    kit::KeyRef key{};
    KuChartThemeData data{};
    kit::WidgetRef child{};
};
class KuChartTheme : public kit::PropsWidget<kit::InheritedWidget, KuChartThemeProps> {
public:
    using PropsWidget::PropsWidget;
    bool updateShouldNotify(const kit::InheritedWidget& old) const override;
    // The nearest chart theme's records, else those of KuTheme::of.
    static KuChartThemeData of(kit::BuildContext& context);
};

} // namespace charts
