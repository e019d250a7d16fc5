/*
 * Nests the label in a fixed-height container inside the raised button; the infinite width asks
 * for all the room the parent allows, and the press callback is handed on as it came, empty or
 * not.
 */
#include "component/middleWidget/AdminButton.h"

#include "kit/material/Buttons.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Text.h"

kit::WidgetRef AdminButton::build(kit::BuildContext&) const {
    return kit::make<kit::SizedBox>(
        {.width = std::numeric_limits<double>::infinity(),
         .child = kit::make<kit::ElevatedButton>(
             {.onPressed = props.onPressed,
              .child = kit::make<kit::Container>(
                  {.height = 48,
                   .alignment = kit::Alignment::center(),
                   .child = kit::make<kit::Text>({.data = props.text, .style = kit::TextStyle{.fontSize = 18}})})})});
}
