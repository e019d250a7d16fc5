#pragma once
// A quotation: a bar along the full height of the column of its content blocks.
#include "kit/widgets/Framework.h"

class QuoteM final : public kit::StatelessWidget {
public:
    struct Props {
        kit::KeyRef key{};
        kit::WidgetList children{};
    };
    explicit QuoteM(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
