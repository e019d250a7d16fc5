#pragma once
// Pull-to-refresh around one child, as a rule a list: a pull past the top runs "onRefresh", and the spinner
// stays until that run has ended.
#include "component/widget/LayoutFamily.h"

class RefreshIndicatorT final : public Descriptor<RefreshIndicatorT> {
public:
    RefreshIndicatorT();

    ComponentRef child;
    std::optional<double> displacement = 40.0;
    std::optional<kit::Color> color;
    std::optional<kit::Color> backgroundColor;
    std::optional<QString> semanticsLabel;
    std::optional<QString> semanticsValue;
    std::optional<double> strokeWidth = 2.0;

    static KeyTable<RefreshIndicatorT> describe();
    kit::WidgetRef build() override;
};
