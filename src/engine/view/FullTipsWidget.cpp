/*
 * Builds a full-area message from the inside out: an indicator and a text in a centred column, an
 * optional corner view laid over it, and a Material behind both.
 */
#include "engine/view/FullTipsWidget.h"

#include "kit/material/Material.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"
#include "norm/WaterRipple.h"

using namespace kit;

WidgetRef FullTipsWidget::build(BuildContext&) const {
    WidgetRef indicator =
        props.action ? props.action
                     : make<SizedBox>(
                           {.width = 100,
                            .height = 100,
                            .child = make<WaterRipple>(
                                {.color = Color(0xFF2196F3), .duration = std::chrono::milliseconds(800), .count = 3})});
    // The ripple keeps its 100 by 100 and the column is centred in the whole area.
    WidgetRef tips = make<Center>(
        {.child = make<Column>({.mainAxisAlignment = MainAxisAlignment::center,
                                .mainAxisSize = MainAxisSize::min,
                                .children = {indicator, make<Text>({.data = props.text,
                                                                    .style = TextStyle{.color = props.textColor}})}})});
    // The expanding stack gives the centred column the whole area, so the message stays in the
    // same place with or without the corner view. The corner view comes last in the list and is
    // therefore painted on top.
    if (props.leading)
        tips = make<Stack>({.fit = StackFit::expand,
                            .children = {tips, make<Positioned>({.left = 4, .top = 4, .child = props.leading})}});
    return make<Material>({.type = MaterialType::canvas, .child = std::move(tips)});
}
