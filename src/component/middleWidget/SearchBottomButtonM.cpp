/*
 * Builds a right-aligned bar whose two text buttons look like one capsule. Both come from
 * textButton and differ in colour, text, action and in which corners are rounded.
 */
#include "component/middleWidget/SearchBottomButtonM.h"

#include "kit/material/InkWell.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Text.h"

// The height is fixed at 34 while the width follows the text plus 25 of padding on each side, so a
// longer label widens its button.
kit::WidgetRef SearchBottomButton::textButton(kit::Color color, kit::BorderRadius corners, std::function<void()> action,
                                              const QString& text) {
    return kit::make<kit::InkResponse>(
        {.enableFeedback = true,
         .onTap = std::move(action),
         .child = kit::make<kit::Container>(
             {.height = 34,
              .padding = kit::EdgeInsets::only(25, 6, 25, 6),
              .alignment = kit::Alignment::centerLeft(),
              .decoration = kit::BoxDecoration{.color = color, .borderRadius = corners},
              .child = kit::make<kit::Text>(
                  {.data = text, .style = kit::TextStyle{.color = kit::Color(0xFFFFFFFF), .fontSize = 15}})})});
}

kit::WidgetRef SearchBottomButton::build(kit::BuildContext&) const {
    // Each button rounds only its outer side; the empty radius leaves the edges where they meet
    // square. The 6-wide box after them keeps the capsule off the right edge.
    const kit::Radius round = kit::Radius::circular(20);
    return kit::make<kit::SizedBox>(
        {.height = 50,
         .child = kit::make<kit::Row>(
             {.mainAxisAlignment = kit::MainAxisAlignment::end,
              .children = {textButton(kit::Color(0xFF40C4FF), kit::BorderRadius::horizontal(round, {}), props.onCancel,
                                      props.cancelText),
                           textButton(kit::Color(0xFF2196F3), kit::BorderRadius::horizontal({}, round), props.onConfirm,
                                      props.confirmText),
                           kit::make<kit::SizedBox>({.width = 6})}})});
}
