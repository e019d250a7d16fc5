/*
 * Picks between text and hint, with the matching style, and passes the result to the general row
 * as its value.
 */
#include "component/middleWidget/card/item/WItemText.h"

#include "kit/material/Theme.h"
#include "kit/widgets/Text.h"

kit::WidgetRef WItemText::build(kit::BuildContext& context) const {
    using namespace kit;
    const bool hasText = !props.text.isEmpty();
    // The value is never translated: it is the record's own data.
    const TextStyle style =
        hasText ? TextStyle{.color = props.textColor, .fontSize = props.textSize, .fontWeight = props.fontWeight}
                : Theme::of(context).textTheme.bodySmall;
    // With validate on, the computed mark replaces the error width given in the row look; with it
    // off, the given width passes through.
    return make<WItemKeyValue>(
        {.title = props.title,
         .remark = props.remark,
         .titleShowType = props.titleShowType,
         .leading = props.leading,
         .childValue = make<Text>({.data = hasText ? props.text : props.hintText, .style = style}),
         .action = props.action,
         .row = withErrorBorderWidth(props.row, errorWidth(props))});
}
