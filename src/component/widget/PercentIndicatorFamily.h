#pragma once
// What the ring and the bar indicator share: the run settings read from either descriptor.
#include "component/middleWidget/PercentIndicatorM.h"
#include "component/widget/EventCallbacks.h"
#include "component/widget/LayoutFamily.h"

// A stored node without a value the indicator needs runs with the palette's.
template <class Indicator> PercentRun percentRunOf(Indicator& c) {
    return {.percent = c.percent.value_or(0.0),
            .animation = c.animation.value_or(false),
            .animationDuration = c.animationDuration.value_or(500),
            .animateFromLastPercent = c.animateFromLastPercent.value_or(false),
            .restartAnimation = c.restartAnimation.value_or(false),
            .addAutomaticKeepAlive = c.addAutomaticKeepAlive.value_or(true),
            .onAnimationEnd = component_events::noArgs(componentGetEventMethod(&c, QStringLiteral("onAnimationEnd"))),
            .widgetIndicator = layout_family::childView(c.widgetIndicator, nullptr)};
}
