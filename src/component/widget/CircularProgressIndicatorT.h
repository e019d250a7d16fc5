#pragma once
// The toolkit's ring: spinning while no value is set, else filled to the value's fraction.
#include "component/widget/LayoutFamily.h"

class CircularProgressIndicatorT final : public Descriptor<CircularProgressIndicatorT> {
public:
    CircularProgressIndicatorT();

    std::optional<double> value;
    std::optional<kit::Color> backgroundColor;
    std::optional<double> strokeWidth;
    std::optional<QString> semanticsLabel;
    std::optional<QString> semanticsValue;

    static KeyTable<CircularProgressIndicatorT> describe();
    kit::WidgetRef build() override;
};
