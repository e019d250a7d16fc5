#pragma once
// A form section's title: 18 pixels, bold, with the form's margins.
#include "kit/widgets/Framework.h"

class FromTitle final : public kit::StatelessWidget {
public:
    struct Props {
        kit::KeyRef key{};
        QString title{};
    };
    explicit FromTitle(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
