/*
 * Lays out one form row from `props` alone, so nothing is kept between builds. The line comes
 * first, with the title and left child in one half and the right child in the other; a body then
 * stacks that line over a coloured strip, and one tap target wraps the whole body, strip included.
 */
#include "component/middleWidget/FormItemM.h"

#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;

kit::WidgetRef FormItemM::build(kit::BuildContext&) const {
    const kit::TextStyle titleStyle{.color = props.titleColor,
                                    .fontSize = props.titleSize,
                                    .fontWeight = props.titleFontWeight,
                                    .fontFamily = props.titleFontFamily};
    kit::WidgetRef right = props.rightWidget ? props.rightWidget : kit::make<kit::Text>({.data = u"内容>"_s});
    kit::WidgetRef line = kit::make<kit::Row>(
        {.mainAxisAlignment = kit::MainAxisAlignment::spaceBetween,
         .children = {
             kit::make<kit::Expanded>(
                 {.child = kit::make<kit::Row>(
                      {.children = {kit::make<kit::Text>(
                                        {.data = props.data, .style = titleStyle, .textAlign = props.titleTextAlign}),
                                    props.leftWidget ? props.leftWidget : kit::make<kit::SizedBox>({})}})}),
             kit::make<kit::Expanded>(
                 {.child = kit::make<kit::Align>({.alignment = kit::Alignment::centerRight(), .child = right})})}});
    // `height` sizes the line alone and the strip adds to it: a height of 50 with a
    // `cutLineHeight` of 1 gives 51 before padding and margins. The strip's infinite width makes
    // it fill the width on offer.
    kit::WidgetRef body = kit::make<kit::Container>(
        {.margin = props.margin,
         .padding = props.padding,
         .color = props.color,
         .child = kit::make<kit::Column>(
             {.mainAxisSize = kit::MainAxisSize::min,
              .children = {kit::make<kit::SizedBox>({.height = props.height, .child = line}),
                           kit::make<kit::Container>({.width = std::numeric_limits<double>::infinity(),
                                                      .height = props.cutLineHeight,
                                                      .margin = props.cutLineMargin,
                                                      .color = props.crCutLine.value_or(kit::Color(0xFFF5F5F5))})}})});
    // Unless `needItemOnTap` is set, the target gets an empty function, so a given `onTap` is not
    // called.
    return kit::make<kit::TapTarget>(
        {.onActivate = props.needItemOnTap ? props.onTap : std::function<void()>(), .child = body});
}
