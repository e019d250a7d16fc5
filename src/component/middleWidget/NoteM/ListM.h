#pragma once
// A list item: a bullet before the column of its content blocks.
#include "kit/widgets/Framework.h"

class ListM final : public kit::StatelessWidget {
public:
    struct Props {
        kit::KeyRef key{};
        kit::WidgetList children{};
    };
    explicit ListM(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};

// The column of a container block's content, taking the rest of its row.
kit::WidgetRef noteContentColumn(kit::WidgetList children);
