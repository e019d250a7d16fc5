#pragma once
// The second form group's view: a title line with its own children and an arrow that only reports its press,
// over a content box that `isShowItem` shows or hides. It keeps no state of its own.
#include "kit/painting/Decoration.h"
#include "kit/text/TextStyle.h"
#include "kit/widgets/Framework.h"

#include <functional>

class FormM2 final : public kit::StatelessWidget {
public:
    struct Label {
        QString text{};
        kit::TextStyle style{};
        std::optional<kit::TextAlign> align{};
        std::optional<kit::EdgeInsets> margin{};
        std::optional<kit::EdgeInsets> padding{};
    };
    struct Props {
        kit::KeyRef key{};
        std::optional<double> height{};
        std::optional<double> width{};
        Label title{};
        Label remark{};
        bool needTitle = true;
        bool needShow = true;
        bool needRemark = true;
        bool isShowItem = true;
        std::optional<kit::Color> outBkgColor{};
        std::optional<kit::Color> outItemColor{};
        std::optional<kit::EdgeInsets> outMargin{};
        std::optional<kit::EdgeInsets> outPadding{};
        std::optional<kit::Border> outBorder{};
        // Unset: square corners.
        std::optional<kit::BorderRadius> outRadius{};
        std::optional<kit::EdgeInsets> titleMargin{};
        std::optional<kit::Border> itemBorder{};
        std::optional<kit::BorderRadius> itemRadius{};
        kit::EdgeInsets iconPadding{};
        double iconSize = 25;
        kit::Alignment iconAlignment = kit::Alignment::centerRight();
        kit::WidgetRef leftChild{};
        kit::WidgetRef middleChild{};
        kit::WidgetRef rightChild{};
        // None: the sample row.
        std::vector<kit::WidgetRef> children{};
        std::function<void()> onTap{};
        std::function<void()> remarkOnTap{};
        std::function<void()> onTitleLine{};
        std::function<void()> onChangeShow{};
    };
    explicit FormM2(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
