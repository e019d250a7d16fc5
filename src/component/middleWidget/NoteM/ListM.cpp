/*
 * Lays out a bulleted item as a row: a fixed 20 by 20 box centring a round 5 by 5 dot, then the
 * given blocks in a column that fills the remaining width.
 */
#include "component/middleWidget/NoteM/ListM.h"

#include "kit/widgets/Basic.h"

// The check box item uses this too. The Expanded needs a Row or similar as its direct parent, and
// the minimal main axis keeps the column as tall as its blocks.
kit::WidgetRef noteContentColumn(kit::WidgetList children) {
    return kit::make<kit::Expanded>(
        {.child = kit::make<kit::Column>({.mainAxisSize = kit::MainAxisSize::min,
                                          .crossAxisAlignment = kit::CrossAxisAlignment::start,
                                          .children = std::move(children)})});
}

kit::WidgetRef ListM::build(kit::BuildContext&) const {
    auto bullet = kit::make<kit::Container>(
        {.width = 20,
         .height = 20,
         .margin = kit::EdgeInsets::only(0, 0, 2),
         .alignment = kit::Alignment::center(),
         .child = kit::make<kit::Container>(
             {.width = 5,
              .height = 5,
              .decoration = kit::BoxDecoration{.color = kit::Color(0xFF000000),
                                               .borderRadius = kit::BorderRadius::circular(100)}})});
    return kit::make<kit::Row>({.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                .children = {bullet, noteContentColumn(props.children)}});
}
