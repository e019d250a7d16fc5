#pragma once
// A box filled with a colour of the current theme, chosen by role, or with a colour of its own.
#include "engine/Enumerations.h"
#include "kit/widgets/Framework.h"

namespace kit {
struct ThemeData;
}

// The colour of `role` in the theme that applies at `context`; the custom colour serves only the custom role.
kit::Color colorFromColorType(kit::BuildContext& context, EColorType role,
                              const std::optional<kit::Color>& customColor = std::nullopt);
kit::Color colorFromColorType(const kit::ThemeData& theme, EColorType role,
                              const std::optional<kit::Color>& customColor);

class WColoredBox final : public kit::StatelessWidget {
public:
    struct Props {
        kit::KeyRef key{};
        kit::WidgetRef child{};
        EColorType colorType = EColorType::primaryColor;
        std::optional<kit::Color> customColor{};
    };
    explicit WColoredBox(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
