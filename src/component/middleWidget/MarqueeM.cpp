/*
 * Turns the stored marquee settings into one ticker widget of the toolkit. The view keeps no
 * state: a build reads the props afresh, bounds the round count, fills in defaults for absent
 * layout and motion values and returns a new Marquee.
 */
#include "component/middleWidget/MarqueeM.h"

#include "kit/marquee/Marquee.h"

#include <limits>

kit::WidgetRef MarqueeM::build(kit::BuildContext&) const {
    const auto& p = props;
    // Values a stored node may lack take the palette's; a negative count of rounds runs none.
    std::optional<int> rounds;
    // The clamp runs on 64 bits before the narrowing, so 5000000000 becomes 2147483647 instead of
    // wrapping, and -3 becomes 0. An absent count leaves `rounds` empty rather than 0, which keeps
    // "not set" apart from "no rounds".
    if (p.numberOfRounds) rounds = int(std::clamp<std::int64_t>(*p.numberOfRounds, 0, std::numeric_limits<int>::max()));
    // The style's fields go in still optional, without a default here. Layout and motion values
    // are resolved first: an absent velocity becomes 50, an absent start padding 0.
    return kit::make<kit::Marquee>(
        {.text = p.data.value_or(QString()),
         .style = kit::TextStyle{.color = p.textColor,
                                 .fontSize = p.textSize,
                                 .fontWeight = p.fontWeight,
                                 .letterSpacing = p.letterSpacing,
                                 .wordSpacing = p.wordSpacing,
                                 .height = p.height,
                                 .fontFamily = p.fontFamily,
                                 .decoration = p.textDecoration},
         .textDirection = kit::TextDirection::ltr,
         .scrollAxis = p.scrollAxis.value_or(kit::Axis::horizontal),
         .crossAxisAlignment = p.crossAxisAlignment.value_or(kit::CrossAxisAlignment::center),
         .blankSpace = p.blankSpace.value_or(0),
         .velocity = p.velocity.value_or(50),
         .startAfter = p.startAfter.value_or(kit::Duration{0}),
         .pauseAfterRound = p.pauseAfterRound.value_or(kit::Duration{0}),
         .numberOfRounds = rounds,
         .showFadingOnlyWhenScrolling = p.showFadingOnlyWhenScrolling.value_or(true),
         .fadingEdgeStartFraction = p.fadingEdgeStartFraction.value_or(0),
         .fadingEdgeEndFraction = p.fadingEdgeEndFraction.value_or(0),
         .startPadding = p.startPadding.value_or(0),
         .accelerationDuration = p.accelerationDuration.value_or(kit::Duration{0}),
         .accelerationCurve = p.accelerationCurve.value_or(kit::Curves::decelerate),
         .decelerationDuration = p.decelerationDuration.value_or(kit::Duration{0}),
         .decelerationCurve = p.decelerationCurve.value_or(kit::Curves::decelerate)});
}
