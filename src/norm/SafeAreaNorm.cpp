/*
 * Decides at build time, from its ancestors, whether the child still needs a safe area.
 */
#include "norm/SafeAreaNorm.h"

#include "kit/widgets/MediaQuery.h"

using namespace kit;

WidgetRef SafeAreaNorm::build(BuildContext& context) const {
    // In this case the sides and the minimum set on this widget have no effect.
    if (context.findAncestorWidgetOfExactType<SafeArea>()) return props.child;
    return make<SafeArea>({.left = props.left,
                           .top = props.top,
                           .right = props.right,
                           .bottom = props.bottom,
                           .minimum = props.minimum,
                           .maintainBottomViewPadding = props.maintainBottomViewPadding,
                           .child = props.child});
}
