#pragma once
// The tab container: a row of headers over one page per tab; every settled change of tab is stored in `index` and
// reported to the script.
#include "component/widget/ButtonFamily.h"

namespace kit {
class TabController;
}

class TabDivT final : public Descriptor<TabDivT> {
public:
    TabDivT();

    std::optional<double> indicatorWeight = 2.0;
    std::optional<kit::EdgeInsets> indicatorPadding = kit::EdgeInsets{};
    std::optional<kit::EdgeInsets> labelPadding;
    std::optional<bool> isScrollable = true;
    std::optional<bool> allowScrolling = true;
    std::optional<kit::Color> labelColor = kit::Color(0xFF000000);
    std::optional<kit::Color> indicatorColor = kit::Color(0xFF2196F3);
    std::optional<ComponentList> tabHeader;
    std::optional<ComponentList> tabBody;
    std::optional<kit::Alignment> tabHeaderAlignment = kit::Alignment::center();
    std::optional<kit::Color> tabHeaderBackGroundColor = kit::Color(0x00000000);
    std::optional<double> tabHeaderHeight = 30.0;
    std::optional<std::int64_t> index = 0;
    FunTypeKey onIndexChange;

    // Keys the view and its controller scope, so that both last across rebuilds.
    const kit::KeyRef viewKey = kit::uniqueKey();
    // The controller of the view shown now; empty while none is.
    std::weak_ptr<kit::TabController> shownController;

    static KeyTable<TabDivT> describe();
    KeyValueTypes getKeyValueType(ComponentKeyType which) const override;
    ComponentRef fromJson(const base::Value& json, bool clone = false) override;
    void setValue(const QString& key, const base::Value& value, Component* trigger = nullptr) override;
    kit::WidgetRef build() override;

    // Moves the shown view to `position`; nothing while no view is shown or for a position outside the tabs.
    void to(std::optional<std::int64_t> position);
    // The controller's listener: a settled change of tab is stored and reported once.
    void indexChange(const kit::TabController& controller);
};
