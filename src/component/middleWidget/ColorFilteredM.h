#pragma once
// The colour filter's view: every pixel of the child blended with one colour, optionally behind an input blocker.
#include "kit/painting/Canvas.h"
#include "kit/widgets/Framework.h"

class ColorFilteredM final : public kit::StatelessWidget {
public:
    struct Props {
        kit::KeyRef key{};
        std::optional<bool> forbidden{};
        kit::WidgetRef child{};
        std::optional<kit::Color> bkColor{};
        std::optional<kit::BlendMode> blendMode{};
    };
    explicit ColorFilteredM(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
