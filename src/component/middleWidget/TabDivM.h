#pragma once
// The view of the tab container.
#include "kit/widgets/Framework.h"

#include <functional>
#include <optional>

namespace kit {
class TabController;
}

class TabDiv final : public kit::StatelessWidget {
public:
    struct Props {
        kit::KeyRef key{};
        kit::WidgetList headers{};
        kit::WidgetList bodies{};
        std::optional<double> indicatorWeight{};
        kit::EdgeInsets indicatorPadding{};
        std::optional<kit::EdgeInsets> labelPadding{};
        bool isScrollable = true;
        bool allowScrolling = true;
        std::optional<kit::Color> labelColor{};
        std::optional<kit::Color> indicatorColor{};
        kit::Alignment tabHeaderAlignment = kit::Alignment::center();
        std::optional<kit::Color> tabHeaderBackGroundColor{};
        std::optional<double> tabHeaderHeight{};
        std::optional<std::int64_t> index{};
        // Told of the controller each time the view is built under one, so that it listens to the current one.
        std::function<void(const std::shared_ptr<kit::TabController>&)> attach{};
        std::function<void(const kit::TabController&)> onChange{};
    };
    explicit TabDiv(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
