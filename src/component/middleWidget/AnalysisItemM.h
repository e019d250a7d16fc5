#pragma once
// The indicator card's view: a framed column of the name line, the rising main value and the KPI lines.
#include "base/Value.h"
#include "engine/Enumerations.h"
#include "kit/widgets/Framework.h"

namespace kit {
class AutoSizeGroup;
}

struct AnalysisItemMProps {
    kit::KeyRef key{};
    base::Value listData{};
    bool isMinWidth = false;
    bool valueAtTop = false;
    bool forcedHideTips = false;
    std::optional<double> titleFontSize{};
    SingleDirectionAlign align = SingleDirectionAlign::start;
    kit::Color titleColor = kit::Color(0xFF000000);
    kit::Color dataColor = kit::Color(0xFF000000);
    kit::Color keyColor = kit::Color(0xFF9E9E9E);
    kit::Color backgroundColor = kit::Color(0xFFF7F7F7);
    kit::Color borderLineColor = kit::Color(0xFFE8E8E8);
    std::shared_ptr<kit::AutoSizeGroup> group{};
};
class AnalysisItemM : public kit::PropsWidget<kit::StatelessWidget, AnalysisItemMProps> {
public:
    using PropsWidget::PropsWidget;
    kit::WidgetRef build(kit::BuildContext& context) const override;
    // Thousands separators in a formatted number: 1234567.89 gives 1,234,567.89.
    static QString splitStr(const QString& text);
    // A finite number, or nothing for a text that does not read as one.
    static std::optional<double> numberOf(const QString& text);
    // The text a rising value shows at `v`.
    static QString numberText(double v, bool whole);
    // The ARGB colour a record's colour text names, or nothing when it is no integer.
    static std::optional<kit::Color> colorOf(const base::Value& text);
};
