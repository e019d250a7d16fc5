#pragma once
// A raised button as wide as its room, its text centred in a box 48 high; disabled without a press callback.
#include "kit/widgets/Framework.h"

#include <functional>

class AdminButton final : public kit::StatelessWidget {
public:
    struct Props {
        kit::KeyRef key{};
        QString text{};
        std::function<void()> onPressed{};
    };
    explicit AdminButton(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
