#pragma once
// The stand-alone scrollbar's view over the controller its descriptor is bound to.
#include "kit/widgets/Framework.h"

class ScrollBarNormT;

class ScrollBarNormM final : public kit::StatelessWidget {
public:
    struct Props {
        kit::KeyRef key{};
        std::weak_ptr<ScrollBarNormT> bar{};
        std::optional<double> thickness{};
    };
    explicit ScrollBarNormM(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
