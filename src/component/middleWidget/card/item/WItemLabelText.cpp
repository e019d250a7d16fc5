/*
 * Draws a text centred in a coloured pill and arranges a set of such labels as the value of a row.
 * The text colour is settled first because a missing background is derived from it. One corner
 * radius then serves both the clip and the decoration, so their edges agree.
 */
#include "component/middleWidget/card/item/WItemLabelText.h"

#include "component/middleWidget/TextRawM.h"
#include "kit/material/Theme.h"
#include "kit/scroll/ScrollView.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Layout.h"

#include <cmath>

kit::WidgetRef WItemLabelText::build(kit::BuildContext& context) const {
    using namespace kit;
    const Color text = props.textColor.value_or(Theme::of(context).colorScheme.secondary);
    // A text alpha of 255 gives 25.5, rounded to 26; a fainter text gets a proportionally fainter
    // background.
    const Color background = props.backgroundColor.value_or(text.withAlpha(int(std::lround(text.alpha() * 0.1))));
    // Half of the minimum side, 16, rounds the ends fully at a height of 32; a taller label keeps
    // 16 and shows straight sides.
    const BorderRadius pill = BorderRadius::circular(kMinSide / 2);
    return make<ClipRRect>(
        {.borderRadius = pill,
         .child = make<DecoratedBox>(
             {.decoration = Decoration{BoxDecoration{.color = background, .borderRadius = pill}},
              .child = make<ConstrainedBox>(
                  {.constraints = BoxConstraints{kMinSide, kInfinity, kMinSide, kInfinity},
                   .child = make<Padding>(
                       {.padding = EdgeInsets::symmetric(12, 0),
                        .child = make<Column>({.mainAxisAlignment = MainAxisAlignment::center,
                                               .mainAxisSize = MainAxisSize::min,
                                               .crossAxisAlignment = CrossAxisAlignment::center,
                                               .children = {make<TextRawM>({.text = props.text,
                                                                            .style = TextStyle{.color = text},
                                                                            .textAlign = TextAlign::center})}})})})})});
}

kit::WidgetRef itemLabelsLayout(kit::WidgetList labels, bool wrap) {
    using namespace kit;
    if (wrap)
        return make<Padding>(
            {.padding = EdgeInsets::symmetric(0, 8),
             .child = make<Wrap>({.alignment = WrapAlignment::end, .runSpacing = 8, .children = std::move(labels)})});
    // The row has to shrink to its labels, since a sideways scroll view gives its child no bounded
    // width to fill.
    return make<SingleChildScrollView>(
        {.scrollDirection = Axis::horizontal,
         .child = make<Row>({.mainAxisSize = MainAxisSize::min, .children = std::move(labels)})});
}
