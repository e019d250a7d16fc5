#pragma once
// The goods page frame: the search component across the top, below it the category menu (on a light tint) and
// the goods list side by side, 2 to 5, all inside one data holder that carries the category list.
#include "base/Value.h"
#include "engine/Enumerations.h"
#include "kit/widgets/Framework.h"

#include <optional>

class TQGoodsStorage final : public kit::StatelessWidget {
public:
    struct Props {
        kit::KeyRef key{};
        base::Value mapListSource{};
        // Kept for the scripts' sake; it changes nothing on screen.
        std::optional<TQGoodsStorageType> type{};
        kit::WidgetRef searchChild{};
        kit::WidgetRef menuChild{};
        kit::WidgetRef goodListChild{};
    };
    explicit TQGoodsStorage(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
