/*
 * Builds the views for work that is still running or has failed, along with a default style for
 * the error text.
 */
#include "norm/FutureBuilderNorm.h"

#include "kit/material/Material.h"
#include "kit/material/Progress.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Text.h"

using namespace kit;

namespace futureBuilderNorm {

// The flex takes only the length it needs, so indicator and text are centred as one group. The
// spacer between them is 10 by 10 because the direction is the caller's choice: a square leaves
// the same gap in a row and in a column.
WidgetRef waitingView(Axis direction, double indicatorSize, double indicatorStroke, const QString& text,
                      const std::optional<TextStyle>& style) {
    return make<Material>(
        {.type = MaterialType::transparency,
         .child = make<Center>(
             {.child = make<Flex>(
                  {.direction = direction,
                   .mainAxisAlignment = MainAxisAlignment::center,
                   .mainAxisSize = MainAxisSize::min,
                   .children = {
                       make<SizedBox>({.width = indicatorSize,
                                       .height = indicatorSize,
                                       .child = make<CircularProgressIndicator>({.backgroundColor = Colors::blue,
                                                                                 .color = Colors::white,
                                                                                 .strokeWidth = indicatorStroke})}),
                       make<SizedBox>({.width = 10, .height = 10}), make<Text>({.data = text, .style = style})}})})});
}

// The detector sits inside the centring, around the text alone, so a tap elsewhere in the area
// does not retry.
WidgetRef failureView(const QString& text, const TextStyle& style, std::function<void()> retry) {
    return make<Center>({.child = make<GestureDetector>(
                             {.onTap = std::move(retry), .child = make<Text>({.data = text, .style = style})})});
}

// Sets colour and underline only and leaves the font size open.
TextStyle defaultErrorStyle() {
    return TextStyle{.color = Colors::red, .decoration = TextDecoration::underline()};
}

} // namespace futureBuilderNorm
