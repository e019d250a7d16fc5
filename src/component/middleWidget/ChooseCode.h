#pragma once
// The code component's view: a QR code in a box of both sides, or a Code 128 bar code in a box of fixed height.
#include "engine/Enumerations.h"
#include "kit/painting/Geometry.h"
#include "kit/widgets/Framework.h"

#include <functional>

struct ChooseCodeProps {
    kit::KeyRef key{};
    std::optional<CodeType> codeType{};
    std::optional<QString> data{};
    std::optional<double> lineWidth{};
    std::optional<kit::EdgeInsets> margin{};
    std::optional<bool> withText{};
    std::optional<double> barHeight{};
    std::optional<QString> altText{};
    std::function<void(const QString&)> errCall{};
    std::optional<std::int64_t> version{};
    std::optional<double> size{};
    std::optional<kit::Color> fgColor{};
    std::optional<kit::Color> bkgColor{};
    std::optional<kit::EdgeInsets> padding{};
    std::optional<std::int64_t> errorCorrectionLevel{};
    std::optional<double> height{};
    std::optional<double> width{};
};
class ChooseCode : public kit::PropsWidget<kit::StatelessWidget, ChooseCodeProps> {
public:
    using PropsWidget::PropsWidget;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
