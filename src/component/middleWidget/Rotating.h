#pragma once
// Turns its child by an angle in degrees, then scales it, both about the child's centre.
#include "kit/widgets/Framework.h"

class Rotating final : public kit::StatelessWidget {
public:
    struct Props {
        kit::KeyRef key{};
        std::optional<double> angle{};
        std::optional<double> scale{};
        kit::WidgetRef child{};
    };
    explicit Rotating(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
