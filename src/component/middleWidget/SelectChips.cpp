/*
 * Stateless helpers that turn a label and a selected flag into a padded choice chip and lay
 * finished chips out in wrapping lines; the caller keeps the selection and passes it in anew with
 * each build.
 */
#include "component/middleWidget/SelectChips.h"

#include "kit/material/Chip.h"
#include "kit/material/Theme.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"

namespace select_chips {

kit::WidgetRef chip(const QString& label, bool selected, bool bold, const Look& look,
                    std::function<void(bool)> onSelected) {
    // The text colour is picked here from `selected`, whereas both backgrounds are handed to the
    // chip together.
    kit::TextStyle style{.color = selected ? look.selectedText : look.text};
    if (bold) style.fontWeight = kit::FontWeight::w700();
    return kit::make<kit::Padding>(
        {.padding = kit::EdgeInsets::only(0, 0, 4, 0),
         .child = kit::make<kit::ChoiceChip>({.label = kit::make<kit::Text>({.data = label}),
                                              .labelStyle = style,
                                              .backgroundColor = look.background,
                                              .selectedColor = look.selectedBackground,
                                              .materialTapTargetSize = kit::MaterialTapTargetSize::shrinkWrap,
                                              .selected = selected,
                                              .showCheckmark = false,
                                              .onSelected = std::move(onSelected)})});
}

// Sets only the gap between lines. The gap between neighbours is the right padding that chip()
// adds, so other widgets put in here need their own.
kit::WidgetRef flow(kit::WidgetList chips) {
    return kit::make<kit::Wrap>({.runSpacing = 4, .children = std::move(chips)});
}

} // namespace select_chips
