/*
 * Holds a section title at the top left of a container whose margin, padding and text style are
 * fixed, so callers choose only the text.
 */
#include "component/middleWidget/FromTitle.h"

#include "kit/widgets/Basic.h"
#include "kit/widgets/Text.h"

kit::WidgetRef FromTitle::build(kit::BuildContext&) const {
    return kit::make<kit::Container>(
        {.margin = kit::EdgeInsets::only(0, 5, 0, 16),
         .padding = kit::EdgeInsets::only(16),
         .alignment = kit::Alignment::topLeft(),
         .child = kit::make<kit::Text>(
             {.data = props.title, .style = kit::TextStyle{.fontSize = 18, .fontWeight = kit::FontWeight::w700()}})});
}
