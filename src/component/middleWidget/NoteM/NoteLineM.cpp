/*
 * Draws a divider as a full-width box filled with a three-colour horizontal gradient, using black,
 * a thickness of 1 and faded ends where the properties are unset.
 */
#include "component/middleWidget/NoteM/NoteLineM.h"

#include "kit/widgets/Basic.h"

kit::WidgetRef NoteLineM::build(kit::BuildContext&) const {
    const kit::Color c(props.colors ? props.colors->value : 0xFF000000);
    // Clears only the alpha, so 0xFF336699 becomes 0x00336699. The ends fade out in the line's own
    // hue instead of passing through another colour.
    const kit::Color clear(c.value & 0x00FFFFFFu);
    const bool fade = props.isFade.value_or(true);
    auto gradient = std::make_shared<kit::LinearGradient>(kit::LinearGradient::Props{
        .begin = kit::Alignment::centerLeft(),
        .end = kit::Alignment::centerRight(),
        .colors = fade ? std::vector<kit::Color>{clear, c, clear} : std::vector<kit::Color>{c, c, c},
        .tileMode = kit::TileMode::repeated});
    return kit::make<kit::Padding>(
        {.padding = kit::EdgeInsets::symmetric(0, 4),
         .child = kit::make<kit::Container>({.width = kit::kInfinity,
                                             .height = props.thickness.value_or(1.0),
                                             .decoration = kit::BoxDecoration{.gradient = gradient}})});
}
