#pragma once
// The form group's view: a title line (title, collapse arrow, remark) over a content box of rows. Whether the
// content is expanded belongs to the view's state and survives rebuilds of the component.
#include "kit/painting/Decoration.h"
#include "kit/text/TextStyle.h"
#include "kit/widgets/Framework.h"

#include <functional>

class FormM final : public kit::StatefulWidget {
public:
    struct Label {
        QString text{};
        kit::TextStyle style{};
        std::optional<kit::TextAlign> align{};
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
        std::optional<kit::Color> outBkgColor{};
        std::optional<kit::Color> outItemColor{};
        std::optional<kit::EdgeInsets> outMargin{};
        std::optional<kit::EdgeInsets> outPadding{};
        std::optional<kit::EdgeInsets> titleMargin{};
        std::optional<kit::Border> itemBorder{};
        // Unset: square corners.
        std::optional<kit::BorderRadius> itemRadius{};
        // None: the sample row.
        std::vector<kit::WidgetRef> children{};
        std::function<void()> onTap{};
        std::function<void()> remarkOnTap{};
    };
    explicit FormM(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    std::unique_ptr<kit::State> createState() const override;

    // The row that stands in for the rows of a group without any, `inset` in from both sides.
    static kit::WidgetRef sampleRow(double inset = 0);
    // The group's rows in their panel; the sample row stands in for none.
    static kit::WidgetRef itemPanel(const kit::WidgetList& children, double sampleInset,
                                    std::optional<kit::Color> color, std::optional<kit::Border> border,
                                    std::optional<kit::BorderRadius> radius);
    // Children stacked at full width, as tall as they are.
    static kit::WidgetRef stretchedColumn(kit::WidgetList children);
};
