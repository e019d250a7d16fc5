/*
 * Sets up a scrolling text, binds its settings to keys and passes them to a MarqueeM view. The
 * constructor supplies the starting values, describe() lets keyed reads and writes reach the
 * fields, and build() copies the fields over without filling gaps. A new setting therefore needs a
 * field, an entry in the table and a line in build(); without the last, it is stored but does not
 * show.
 */
#include "component/widget/MarqueeT.h"

#include "component/middleWidget/MarqueeM.h"

using namespace Qt::Literals::StringLiterals;

// In data(std::move(data)) the inner name is the parameter, which is moved from and must not be
// read afterwards. The list follows the declaration order in the class, which is the order in
// which the members are initialised. The height, the text style settings and numberOfRounds are
// not listed, so they start unset.
MarqueeT::MarqueeT(std::optional<QString> data)
    : Descriptor(u"跑马灯"_s, u"MarqueeT"_s, QString())
    , data(std::move(data))
    , scrollAxis(kit::Axis::horizontal)
    , crossAxisAlignment(kit::CrossAxisAlignment::center)
    , blankSpace(0.0)
    , velocity(50.0)
    , pauseAfterRound(kit::Duration{0})
    , startPadding(0.0)
    , accelerationDuration(kit::Duration{0})
    , decelerationDuration(kit::Duration{0})
    , accelerationCurve(kit::Curves::decelerate)
    , decelerationCurve(kit::Curves::decelerate)
    , startAfter(kit::Duration{0})
    , showFadingOnlyWhenScrolling(true)
    , fadingEdgeStartFraction(0.0)
    , fadingEdgeEndFraction(0.0) {}

// The double fields go through CastDouble and numberOfRounds through CastInt; the remaining keys
// use the codec that prop() takes by default. Each key is a separate string, so renaming a field
// does not rename its key.
KeyTable<MarqueeT> MarqueeT::describe() {
    return KeyTable<MarqueeT>()
        .alias()
        .prop(u"data"_s, &MarqueeT::data)
        .prop<CastDouble>(u"height"_s, &MarqueeT::height)
        .prop<CastDouble>(u"letterSpacing"_s, &MarqueeT::letterSpacing)
        .prop<CastDouble>(u"wordSpacing"_s, &MarqueeT::wordSpacing)
        .prop(u"fontFamily"_s, &MarqueeT::fontFamily)
        .prop(u"textColor"_s, &MarqueeT::textColor)
        .prop<CastDouble>(u"textSize"_s, &MarqueeT::textSize)
        .prop(u"fontWeight"_s, &MarqueeT::fontWeight)
        .prop(u"textDecoration"_s, &MarqueeT::textDecoration)
        .prop(u"scrollAxis"_s, &MarqueeT::scrollAxis)
        .prop(u"crossAxisAlignment"_s, &MarqueeT::crossAxisAlignment)
        .prop<CastDouble>(u"blankSpace"_s, &MarqueeT::blankSpace)
        .prop<CastDouble>(u"velocity"_s, &MarqueeT::velocity)
        .prop(u"pauseAfterRound"_s, &MarqueeT::pauseAfterRound)
        .prop<CastDouble>(u"startPadding"_s, &MarqueeT::startPadding)
        .prop(u"accelerationDuration"_s, &MarqueeT::accelerationDuration)
        .prop(u"decelerationDuration"_s, &MarqueeT::decelerationDuration)
        .prop(u"accelerationCurve"_s, &MarqueeT::accelerationCurve)
        .prop(u"decelerationCurve"_s, &MarqueeT::decelerationCurve)
        .prop(u"startAfter"_s, &MarqueeT::startAfter)
        .prop(u"showFadingOnlyWhenScrolling"_s, &MarqueeT::showFadingOnlyWhenScrolling)
        .prop<CastDouble>(u"fadingEdgeStartFraction"_s, &MarqueeT::fadingEdgeStartFraction)
        .prop<CastDouble>(u"fadingEdgeEndFraction"_s, &MarqueeT::fadingEdgeEndFraction)
        .prop<CastInt>(u"numberOfRounds"_s, &MarqueeT::numberOfRounds);
}

// Unset fields are passed on as unset: a velocity that was cleared arrives empty in MarqueeM, not
// as the constructor's 50.0.
kit::WidgetRef MarqueeT::build() {
    return kit::make<MarqueeM>({.data = data,
                                .height = height,
                                .letterSpacing = letterSpacing,
                                .wordSpacing = wordSpacing,
                                .fontFamily = fontFamily,
                                .textColor = textColor,
                                .textSize = textSize,
                                .fontWeight = fontWeight,
                                .textDecoration = textDecoration,
                                .scrollAxis = scrollAxis,
                                .crossAxisAlignment = crossAxisAlignment,
                                .blankSpace = blankSpace,
                                .velocity = velocity,
                                .pauseAfterRound = pauseAfterRound,
                                .startPadding = startPadding,
                                .accelerationDuration = accelerationDuration,
                                .decelerationDuration = decelerationDuration,
                                .accelerationCurve = accelerationCurve,
                                .decelerationCurve = decelerationCurve,
                                .startAfter = startAfter,
                                .showFadingOnlyWhenScrolling = showFadingOnlyWhenScrolling,
                                .fadingEdgeStartFraction = fadingEdgeStartFraction,
                                .fadingEdgeEndFraction = fadingEdgeEndFraction,
                                .numberOfRounds = numberOfRounds});
}
