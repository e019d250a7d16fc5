/*
 * Stacks the given widgets in a scrolling column and, when there is a bottom widget, keeps it
 * below the scrolling part.
 */
#include "component/middleWidget/AdminScrollView.h"

#include "kit/scroll/ScrollView.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Text.h"
#include "norm/SafeAreaNorm.h"

using namespace Qt::Literals::StringLiterals;

kit::WidgetRef AdminScrollView::build(kit::BuildContext&) const {
    const auto& p = props;
    // The notice stands in for a missing list only; a list that is present but empty gives an
    // empty column.
    std::vector<kit::WidgetRef> items =
        p.items ? *p.items : std::vector<kit::WidgetRef>{kit::make<kit::Text>({.data = u"无可用组件显示"_s})};
    // A document without the alignment places the items as a new body does, from the start.
    kit::WidgetRef scrolling = kit::make<kit::SingleChildScrollView>(
        {.padding = p.padding,
         .physics = p.physics,
         .child = kit::make<kit::Column>(
             {.crossAxisAlignment = p.crossAxisAlignment.value_or(kit::CrossAxisAlignment::start),
              .children = std::move(items)})});
    if (!p.bottom) return scrolling;
    // Expanded gives the scroll view just the height the bottom leaves over, so long content
    // scrolls instead of pushing the bottom out.
    return kit::make<kit::Column>({.children = {kit::make<kit::Expanded>({.child = std::move(scrolling)}),
                                                kit::make<SafeAreaNorm>({.child = p.bottom})}});
}
