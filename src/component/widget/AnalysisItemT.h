#pragma once
// One business figure on an administration page: its name with an optional remark bubble, a main value that
// counts up to its figure, and secondary indicators below it. Scripts fill it through `listData`.
#include "component/widget/FormFamily.h"
#include "engine/Enumerations.h"

class AnalysisItemT final : public Descriptor<AnalysisItemT> {
public:
    AnalysisItemT();

    base::Value listData;
    std::optional<bool> isMinWidth = false;
    std::optional<bool> valueAtTop = false;
    std::optional<bool> forcedHideTips = false;
    std::optional<SingleDirectionAlign> singleDirectionAlign = SingleDirectionAlign::start;
    std::optional<double> titleFontSize;
    std::optional<kit::Color> titleColor = kit::Color(0xFF000000);
    std::optional<kit::Color> dataColor = kit::Color(0xFF000000);
    std::optional<kit::Color> keyColor = kit::Color(0xFF9E9E9E);
    std::optional<kit::Color> backgroundColor = kit::Color(0xFFF7F7F7);
    std::optional<kit::Color> borderLineColor = kit::Color(0xFFE8E8E8);

    static KeyTable<AnalysisItemT> describe();
    using Descriptor::readProperties;
    ComponentRef clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) override;
    kit::WidgetRef build() override;
};
