#pragma once
// The form item row's view: the title and left child in the left half, the right child at the right edge, a cut
// line under both.
#include "kit/painting/Geometry.h"
#include "kit/text/TextStyle.h"
#include "kit/widgets/Framework.h"

#include <functional>

class FormItemM final : public kit::StatelessWidget {
public:
    struct Props {
        kit::KeyRef key{};
        QString data{};
        // None: the text "内容>" takes its place.
        kit::WidgetRef rightWidget{};
        std::optional<kit::EdgeInsets> margin{};
        std::optional<kit::EdgeInsets> padding{};
        std::optional<kit::Color> color{};
        bool needItemOnTap = false;
        std::optional<kit::EdgeInsets> cutLineMargin{};
        std::optional<kit::Color> crCutLine{};
        std::optional<double> cutLineHeight{};
        std::optional<double> height{};
        std::optional<kit::TextAlign> titleTextAlign{};
        std::optional<double> titleSize{};
        std::optional<kit::FontWeight> titleFontWeight{};
        std::optional<QString> titleFontFamily{};
        std::optional<kit::Color> titleColor{};
        kit::WidgetRef leftWidget{};
        std::function<void()> onTap{};
    };
    explicit FormItemM(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
