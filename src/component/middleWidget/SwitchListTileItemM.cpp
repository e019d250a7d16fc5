/*
 * Wraps the kit's switch tile in a container that adds the indent and the divider; the row keeps
 * no state, so the owner hears of a change through onChanged and passes the new value back in.
 */
#include "component/middleWidget/SwitchListTileItemM.h"

#include "kit/material/ListTile.h"
#include "kit/material/Theme.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Text.h"

kit::WidgetRef SwitchListTileItem::build(kit::BuildContext& context) const {
    const kit::ThemeData& theme = kit::Theme::of(context);
    const kit::BorderSide line{theme.dividerColor, 0.6};
    // The tile's own padding is zero, so the title and the divider both start at the margin of 15.
    return kit::make<kit::Container>(
        {.margin = kit::EdgeInsets::only(15),
         .decoration = kit::BoxDecoration{.border = kit::Border{.bottom = line}},
         .child = kit::make<kit::SwitchListTile>(
             {.value = props.value,
              .tile = {.title = kit::make<kit::Text>({.data = props.title, .style = kit::TextStyle{.fontSize = 14}}),
                       .contentPadding = kit::EdgeInsets{}},
              .onChanged = props.onChanged})});
}
