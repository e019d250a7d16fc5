/*
 * Builds a form group whose folding is decided by its owner: the arrow calls `onChangeShow`, and
 * the content follows `isShowItem` at the next build. The title line holds a start group, an
 * optional middle child and an end group, and takes its own taps before the outer target's `onTap`
 * can get them. The content panel and the stacking come from the static functions of `FormM`, so
 * both kinds of group share them.
 */
#include "component/middleWidget/FormM2.h"

#include "component/middleWidget/FormM.h"
#include "component/staticConst/Icons.h"
#include "kit/material/Buttons.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// A tap target that takes its taps even without a function, so that they reach nothing around it.
kit::WidgetRef form2TakesTaps(std::function<void()> onTap, kit::WidgetRef child) {
    // With a function the child becomes a normal tap target. Without one, an opaque detector with
    // an empty handler swallows the tap and stays out of the semantics tree, since it offers no
    // action.
    if (onTap) return kit::make<kit::TapTarget>({.onActivate = std::move(onTap), .child = std::move(child)});
    return kit::make<kit::GestureDetector>({.behavior = kit::HitTestBehavior::opaque,
                                            .excludeFromSemantics = true,
                                            .onTap = [] {},
                                            .child = std::move(child)});
}

kit::WidgetRef form2Label(const FormM2::Label& l) {
    return kit::make<kit::Container>(
        {.margin = l.margin,
         .padding = l.padding,
         .child = kit::make<kit::Text>({.data = l.text, .style = l.style, .textAlign = l.align})});
}

// The order in the start group is title, remark, left child; in the end group the right child
// comes before the arrow.
kit::WidgetRef form2TitleLine(const FormM2::Props& p) {
    kit::WidgetList start{form2Label(p.title)};
    if (p.needRemark) start.push_back(form2TakesTaps(p.remarkOnTap, form2Label(p.remark)));
    if (p.leftChild) start.push_back(p.leftChild);
    kit::WidgetList end;
    if (p.rightChild) end.push_back(p.rightChild);
    // The arrow has a handler even when `onChangeShow` is unset, so it still takes its press.
    if (p.needShow)
        end.push_back(kit::make<kit::IconButton>(
            {.iconSize = p.iconSize,
             .padding = p.iconPadding,
             .alignment = p.iconAlignment,
             .focusColor = kit::Colors::transparent,
             .hoverColor = kit::Colors::transparent,
             .highlightColor = kit::Colors::transparent,
             .splashColor = kit::Colors::transparent,
             .onPressed = p.onChangeShow ? p.onChangeShow : [] {},
             .icon = kit::make<kit::Icon>(
                 {.icon = iconDataFromJson(base::Value(p.isShowItem ? u"arrow_drop_down"_s : u"arrow_drop_up"_s))})}));
    kit::WidgetList groups{kit::make<kit::Row>({.mainAxisSize = kit::MainAxisSize::min, .children = std::move(start)})};
    if (p.middleChild) groups.push_back(p.middleChild);
    groups.push_back(kit::make<kit::Row>({.mainAxisSize = kit::MainAxisSize::min, .children = std::move(end)}));
    return form2TakesTaps(p.onTitleLine,
                          kit::make<kit::Container>(
                              {.margin = p.titleMargin,
                               .child = kit::make<kit::Row>({.mainAxisAlignment = kit::MainAxisAlignment::spaceBetween,
                                                             .children = std::move(groups)})}));
}

} // namespace

kit::WidgetRef FormM2::build(kit::BuildContext&) const {
    const Props& p = props;
    kit::WidgetList column;
    if (p.needTitle) column.push_back(form2TitleLine(p));
    // A group without an arrow shows its content even if `isShowItem` is false.
    if (!p.needShow || p.isShowItem) {
        column.push_back(FormM::itemPanel(p.children, 15, p.outItemColor, p.itemBorder, p.itemRadius));
    }
    return kit::make<kit::TapTarget>(
        {.onActivate = p.onTap,
         .behavior = kit::HitTestBehavior::deferToChild,
         .child = kit::make<kit::Container>(
             {.width = p.width,
              .height = p.height,
              .margin = p.outMargin,
              .padding = p.outPadding,
              .decoration =
                  kit::BoxDecoration{.color = p.outBkgColor, .border = p.outBorder, .borderRadius = p.outRadius},
              .child = FormM::stretchedColumn(std::move(column))})});
}
