#pragma once
// The box around every block's content: as wide as its parent allows, 4 above and 4 below.
#include "kit/widgets/Framework.h"

class BlockContainer final : public kit::StatelessWidget {
public:
    struct Props {
        kit::KeyRef key{};
        kit::WidgetRef child{};
    };
    explicit BlockContainer(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
