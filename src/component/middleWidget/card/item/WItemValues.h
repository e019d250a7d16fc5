#pragma once
// An item row that shows a list of values as one joined text or as one label per value; with validate an empty
// list marks the row.
#include "base/Value.h"
#include "component/middleWidget/card/item/WItemKeyValue.h"

struct WItemValuesProps {
    kit::KeyRef key{};
    QString title{};
    QString remark{};
    base::Value values{};
    std::optional<QString> valueKey{};
    QString hintText{};
    EItemValuesShowType itemValuesShowType = EItemValuesShowType::label;
    QString separatorText{};
    bool wrapLayout = false;
    bool validate = false;
    kit::WidgetRef leading{};
    kit::WidgetRef action{};
    std::optional<QString> tooltip{};
    std::optional<kit::Color> borderColor{};
    double indent = 0;
    double endIndent = 0;
    std::optional<double> itemHeight{};
    std::optional<bool> inkWell{};
    std::function<void()> onTap{};
};

class WItemValues : public kit::PropsWidget<kit::StatelessWidget, WItemValuesProps> {
public:
    using PropsWidget::PropsWidget;
    // 2 while validate finds nothing to show (null, or an empty list, map or text), else 0.
    static double errorWidth(const Props& p);
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
