#pragma once

#include "kit/painting/ImageProvider.h"
#include "kit/widgets/Framework.h"

namespace kit {

// A circle with a colour, a picture and a child (initials, an icon). The colours follow the theme: a light text
// colour gets the theme's light primary behind it, a dark one the dark primary, and the other way round.
struct CircleAvatarProps {
    KeyRef key{};
    std::optional<Color> backgroundColor{};
    ImageProviderRef backgroundImage{};
    ImageProviderRef foregroundImage{};
    std::function<void(const QString&)> onBackgroundImageError{};
    std::function<void(const QString&)> onForegroundImageError{};
    std::optional<Color> foregroundColor{};
    std::optional<double> radius{}; // 20 when neither this nor the limits are set
    std::optional<double> minRadius{};
    std::optional<double> maxRadius{};
    WidgetRef child{};
};
class CircleAvatar : public PropsWidget<StatelessWidget, CircleAvatarProps> {
public:
    static constexpr double kDefaultRadius = 20;
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

} // namespace kit
