/*
 * Builds the goods page inside a TQDataResourceView, so that the search, menu and goods views have
 * the holder among their ancestors and can exchange messages through it. Only the category list is
 * checked here; the three views are placed as they come.
 */
#include "component/middleWidget/TQGoodsStorage.h"

#include "component/middleWidget/TQDataResourceView.h"
#include "kit/material/Theme.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Layout.h"

kit::WidgetRef TQGoodsStorage::build(kit::BuildContext& context) const {
    // The theme may leave the label colour unset; black at 0xDD of 0xFF, about 87% opacity, then
    // stands in. The colour serves only the tint behind the menu.
    const kit::Color label = kit::Theme::of(context).textTheme.labelLarge.color.value_or(kit::Color(0xDD000000));
    // A null view becomes an empty box, so its slot stays: without a goods list the menu still
    // gets 2 of 7 parts, 200 of a width of 700.
    auto orEmpty = [](const kit::WidgetRef& view) { return view ? view : kit::SizedBox::shrink(); };
    // Anything but a list shows as no categories: the menu then stays empty instead of failing.
    const base::Value categories = props.mapListSource.isList() ? props.mapListSource : base::Value();
    return kit::make<TQDataResourceView>(
        {.data = categories,
         .child = kit::make<kit::Column>(
             {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
              .children = {orEmpty(props.searchChild),
                           kit::make<kit::Expanded>(
                               {.child = kit::make<kit::Row>(
                                    {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                     .children = {
                                         kit::make<kit::Expanded>(
                                             {.flex = 2,
                                              .child = kit::make<kit::Container>({.color = label.withOpacity(0.1),
                                                                                  .child = orEmpty(props.menuChild)})}),
                                         kit::make<kit::Expanded>({.flex = 5, .child = orEmpty(props.goodListChild)}),
                                     }})})}})});
}
