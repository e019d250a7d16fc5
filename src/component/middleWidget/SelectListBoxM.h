#pragma once
// The drop-down button of the single-choice input; an empty list shows the one chosen entry "无".
#include "base/Value.h"
#include "kit/painting/Geometry.h"
#include "kit/widgets/Framework.h"

#include <functional>

class SelectListBox final : public kit::StatelessWidget {
public:
    struct Props {
        kit::KeyRef key{};
        base::Value listData{};
        std::optional<QString> titleKey{};
        std::optional<std::int64_t> index{};
        int elevation = 8;
        double iconSize = 24;
        bool isExpanded = false;
        std::optional<kit::Color> textColor{};
        // Called with the picked entry itself.
        std::function<void(const base::Value&)> onChanged{};
    };
    explicit SelectListBox(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
