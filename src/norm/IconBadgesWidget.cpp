/*
 * Draws an icon and, for a positive count, stacks a red badge on its corner. The caller's own
 * widget wins over the icon data.
 */
#include "norm/IconBadgesWidget.h"

#include "kit/widgets/Basic.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;
using namespace kit;

QString IconBadgesWidget::countText(int count) {
    return count >= 100 ? u"99+"_s : QString::number(count);
}

WidgetRef IconBadgesWidget::build(BuildContext& context) const {
    // Recorded before the early return, so an icon without a badge is in the map too.
    if (props.contexts) (*props.contexts)[props.index] = &context;
    WidgetRef icon = props.iconWidget ? props.iconWidget : make<Icon>({.icon = props.icon});
    const int count = props.count.value_or(0);
    // An absent, zero or negative count gives the bare icon.
    if (count <= 0) return icon;
    WidgetRef badge =
        make<Container>({.constraints = BoxConstraints(12, kInfinity, 12, kInfinity),
                         .padding = EdgeInsets::symmetric(3, 1),
                         .alignment = Alignment::center(),
                         .decoration = BoxDecoration{.color = Colors::red, .borderRadius = BorderRadius::circular(6)},
                         .child = make<Text>({.data = countText(count),
                                              .style = TextStyle{.color = Colors::white, .fontSize = 12},
                                              .textAlign = TextAlign::center})});
    // The negative offsets put the badge partly outside the icon's box, so clipping must stay off.
    return make<Stack>(
        {.clipBehavior = Clip::none, .children = {icon, make<Positioned>({.top = -4, .right = -10, .child = badge})}});
}
