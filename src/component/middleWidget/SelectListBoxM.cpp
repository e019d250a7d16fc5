/*
 * Turns a list value into a drop-down whose items carry their position, and maps a picked position
 * back to its entry for the caller. Nothing is kept between builds: the chosen item comes from
 * props.index each time, so the owner has to pass a new index for the selection to move.
 */
#include "component/middleWidget/SelectListBoxM.h"

#include "component/widget/FormFamily.h"
#include "kit/material/Menus.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;

kit::WidgetRef SelectListBox::build(kit::BuildContext&) const {
    std::vector<base::Value> entries = form_family::entries(props.listData);
    // Items are told apart by position, so that equal entries and entries without a value equality stay apart.
    std::optional<int> chosen;
    if (entries.empty()) {
        entries.emplace_back(u"无"_s);
        // The placeholder is a real entry at position 0, so picking it reports its text like any
        // other entry.
        chosen = 0;
    } else if (props.index && *props.index >= 0 && *props.index < static_cast<std::int64_t>(entries.size())) {
        // With 3 entries an index of 2 chooses the last; 3, -1 or an unset index leaves nothing
        // chosen.
        chosen = static_cast<int>(*props.index);
    }
    const kit::TextStyle style{.color = props.textColor};
    std::vector<kit::DropdownMenuItem<int>> items;
    items.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        items.push_back({.value = static_cast<int>(i),
                         .child = kit::make<kit::Text>(
                             {.data = form_family::entryLabel(entries[i], props.titleKey), .style = style})});
    // Runs after build() has returned, hence its own copies of the entries and the callback.
    auto changed = [entries, cb = props.onChanged](const int& i) {
        if (cb && i >= 0 && i < static_cast<int>(entries.size())) cb(entries[static_cast<std::size_t>(i)]);
    };
    return kit::make<kit::DropdownButton<int>>(
        {.items = std::move(items),
         .value = chosen,
         .elevation = props.elevation,
         .style = style,
         .underline = kit::make<kit::Container>({.height = 1, .color = kit::Color(0xFFFFFFFF)}),
         .iconSize = props.iconSize,
         .isExpanded = props.isExpanded,
         .onChanged = std::move(changed)});
}
