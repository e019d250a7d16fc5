/*
 * Builds a group of form rows that the user can fold away under its title line. The state object
 * makes the title line and keeps the expanded flag, while the static functions build the panel,
 * the stacking and the sample row without any state, so they can be used apart from a `FormM`.
 * Pressing the arrow flips the flag through `setState`, and the next build then adds or leaves out
 * the panel.
 */
#include "component/middleWidget/FormM.h"

#include "component/staticConst/Icons.h"
#include "kit/material/Buttons.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class FormMState final : public kit::StateOf<FormM> {
public:
    kit::WidgetRef build(kit::BuildContext&) override {
        const FormM::Props& p = widget().props;
        kit::WidgetList column;
        if (p.needTitle) column.push_back(titleLine(p));
        // Without `needShow` there is no arrow to open the group again, so the content is shown
        // whatever `expanded_` holds.
        if (expanded_ || !p.needShow) {
            column.push_back(FormM::itemPanel(p.children, 0, p.outItemColor, p.itemBorder, p.itemRadius));
        }
        // `deferToChild` leaves it to the container below to decide whether a tap hits the group.
        return kit::make<kit::TapTarget>(
            {.onActivate = p.onTap,
             .behavior = kit::HitTestBehavior::deferToChild,
             .child = kit::make<kit::Container>({.width = p.width,
                                                 .height = p.height,
                                                 .margin = p.outMargin,
                                                 .padding = p.outPadding,
                                                 .color = p.outBkgColor,
                                                 .child = FormM::stretchedColumn(std::move(column))})});
    }

private:
    kit::WidgetRef titleLine(const FormM::Props& p) {
        kit::WidgetList start{
            kit::make<kit::Text>({.data = p.title.text, .style = p.title.style, .textAlign = p.title.align})};
        // The handler captures the state and not `p`, because `p` belongs to the current widget,
        // which a rebuild by the owner can replace.
        if (p.needShow)
            start.push_back(kit::make<kit::IconButton>(
                {.onPressed = [this] { setState([this] { expanded_ = !expanded_; }); },
                 .icon = kit::make<kit::Icon>(
                     {.icon = iconDataFromJson(base::Value(expanded_ ? u"arrow_drop_down"_s : u"arrow_drop_up"_s))})}));
        // Title and arrow form one tight row, so `spaceBetween` parts them from the remark as a
        // unit and does not push the arrow away from the title.
        kit::WidgetList line{kit::make<kit::Row>({.mainAxisSize = kit::MainAxisSize::min, .children = start})};
        if (p.needRemark) {
            // The remark takes its taps even without a function, so that they never reach the group.
            kit::WidgetRef remark =
                kit::make<kit::Text>({.data = p.remark.text, .style = p.remark.style, .textAlign = p.remark.align});
            line.push_back(p.remarkOnTap ? kit::make<kit::TapTarget>({.onActivate = p.remarkOnTap, .child = remark})
                                         : kit::make<kit::GestureDetector>({.behavior = kit::HitTestBehavior::opaque,
                                                                            .excludeFromSemantics = true,
                                                                            .onTap = [] {},
                                                                            .child = remark}));
        }
        return kit::make<kit::Container>(
            {.margin = p.titleMargin,
             .child = kit::make<kit::Row>(
                 {.mainAxisAlignment = kit::MainAxisAlignment::spaceBetween, .children = std::move(line)})});
    }

    // Starts open. Only the arrow changes it, so turning `needShow` off and on again brings back
    // the last choice.
    bool expanded_ = true;
};

} // namespace

std::unique_ptr<kit::State> FormM::createState() const {
    return std::make_unique<FormMState>();
}

// `sampleInset` reaches only the sample row; real rows bring their own padding.
kit::WidgetRef FormM::itemPanel(const kit::WidgetList& children, double sampleInset, std::optional<kit::Color> color,
                                std::optional<kit::Border> border, std::optional<kit::BorderRadius> radius) {
    kit::WidgetList rows = children.empty() ? kit::WidgetList{sampleRow(sampleInset)} : children;
    return kit::make<kit::Container>(
        {.decoration = kit::BoxDecoration{.color = color, .border = border, .borderRadius = radius},
         .child = stretchedColumn(std::move(rows))});
}

// The stretch makes each child take the column's full width, and the minimal main size keeps the
// column from growing past its children.
kit::WidgetRef FormM::stretchedColumn(kit::WidgetList children) {
    return kit::make<kit::Column>({.mainAxisSize = kit::MainAxisSize::min,
                                   .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                   .children = std::move(children)});
}

kit::WidgetRef FormM::sampleRow(double inset) {
    return kit::make<kit::Container>(
        {.height = 50,
         .padding = kit::EdgeInsets::symmetric(inset, 0),
         .child = kit::make<kit::Row>({.mainAxisAlignment = kit::MainAxisAlignment::spaceBetween,
                                       .children = {kit::make<kit::Text>({.data = u"示例标题"_s}),
                                                    kit::make<kit::Text>({.data = u"内容"_s})}})});
}
