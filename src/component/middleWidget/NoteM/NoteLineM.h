#pragma once
// A divider: a horizontal gradient rule across the width, fading at both ends unless `isFade` is false.
#include "kit/painting/Geometry.h"
#include "kit/widgets/Framework.h"

class NoteLineM final : public kit::StatelessWidget {
public:
    struct Props {
        kit::KeyRef key{};
        std::optional<double> thickness{};
        std::optional<bool> isFade{};
        std::optional<kit::Color> colors{};
    };
    explicit NoteLineM(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
