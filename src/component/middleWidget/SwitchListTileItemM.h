#pragma once
// A titled switch row, indented 15 from the left and closed by a thin divider line.
#include "kit/widgets/Framework.h"

#include <functional>

class SwitchListTileItem final : public kit::StatelessWidget {
public:
    struct Props {
        kit::KeyRef key{};
        QString title{};
        bool value = false;
        std::function<void(bool)> onChanged{};
    };
    explicit SwitchListTileItem(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
