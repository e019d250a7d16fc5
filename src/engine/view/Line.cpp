/*
 * Builds a divider as a single box whose gradient follows the chosen axis.
 */
#include "engine/view/Line.h"

using namespace kit;

WidgetRef Line::build(BuildContext&) const {
    // The axis swaps width and height and turns the gradient with them: the default sizes give 20
    // by 1 from left to right, or 1 by 20 from top to bottom.
    const bool horizontal = props.axis == Axis::horizontal;
    std::vector<Color> colors =
        props.colors.value_or(std::vector<Color>{Colors::transparent, Color(0xFF9E9E9E), Colors::transparent});
    return make<Container>(
        {.width = horizontal ? props.length : props.thickness,
         .height = horizontal ? props.thickness : props.length,
         .decoration = BoxDecoration{.gradient = makeGradient<LinearGradient>(
                                         {.begin = horizontal ? Alignment::centerLeft() : Alignment::topCenter(),
                                          .end = horizontal ? Alignment::centerRight() : Alignment::bottomCenter(),
                                          .colors = std::move(colors),
                                          .tileMode = TileMode::repeated})}});
}
