/*
 * Describes a circular percentage ring and builds it as a CircularPercentIndicatorM. Build splits
 * the fields in two: percentRunOf receives the whole descriptor and supplies the run part, while
 * the ring's measures, colours and the header, footer and center views are passed one by one. Each
 * measure and colour passed this way has a fallback, so the widget gets plain values and needs no
 * rule for unset ones.
 */
#include "component/widget/CircularPercentIndicatorT.h"

#include "component/widget/PercentIndicatorFamily.h"

using namespace Qt::Literals::StringLiterals;

// Of the four slots in the table, header is the one named to the base.
CircularPercentIndicatorT::CircularPercentIndicatorT()
    : Descriptor(u"圆形进度条"_s, u"CircularPercentIndicatorT"_s, u"header"_s) {}

KeyTable<CircularPercentIndicatorT> CircularPercentIndicatorT::describe() {
    using C = CircularPercentIndicatorT;
    return KeyTable<C>()
        .alias()
        .prop<CastDouble>(u"percent"_s, &C::percent)
        .prop<CastDouble>(u"lineWidth"_s, &C::lineWidth)
        .prop<CastDouble>(u"startAngle"_s, &C::startAngle)
        .prop<CastDouble>(u"radius"_s, &C::radius)
        .prop(u"fillColor"_s, &C::fillColor)
        .prop(u"backgroundColor"_s, &C::backgroundColor)
        .prop(u"progressColor"_s, &C::progressColor)
        .prop<CastDouble>(u"backgroundWidth"_s, &C::backgroundWidth)
        .prop(u"animation"_s, &C::animation)
        .prop<CastInt>(u"animationDuration"_s, &C::animationDuration)
        .slot(u"header"_s, &C::header)
        .slot(u"footer"_s, &C::footer)
        .slot(u"center"_s, &C::center)
        .prop(u"addAutomaticKeepAlive"_s, &C::addAutomaticKeepAlive)
        .prop(u"arcBackgroundColor"_s, &C::arcBackgroundColor)
        .prop(u"animateFromLastPercent"_s, &C::animateFromLastPercent)
        .prop(u"reverse"_s, &C::reverse)
        .prop(u"restartAnimation"_s, &C::restartAnimation)
        .event(u"onAnimationEnd"_s)
        .slot(u"widgetIndicator"_s, &C::widgetIndicator)
        .prop(u"rotateLinearGradient"_s, &C::rotateLinearGradient);
}

// The fallbacks repeat the start values in the header, so a node that lost a key draws like a new
// one; change both together. The exception is progressColor, which starts unset: a new node
// reports no colour yet draws with 0xFFF44336. The fallback fill has an alpha of zero and is
// therefore transparent.
kit::WidgetRef CircularPercentIndicatorT::build() {
    return kit::make<CircularPercentIndicatorM>({.run = percentRunOf(*this),
                                                 .lineWidth = lineWidth.value_or(5.0),
                                                 .startAngle = startAngle.value_or(0.0),
                                                 .radius = radius.value_or(60.0),
                                                 .fillColor = fillColor.value_or(kit::Color(0x00000000)),
                                                 .backgroundColor = backgroundColor.value_or(kit::Color(0xFFB8C7CB)),
                                                 .progressColor = progressColor.value_or(kit::Color(0xFFF44336)),
                                                 .backgroundWidth = backgroundWidth.value_or(-1.0),
                                                 .reverse = reverse.value_or(false),
                                                 .header = layout_family::childView(header, nullptr),
                                                 .footer = layout_family::childView(footer, nullptr),
                                                 .center = layout_family::childView(center, nullptr)});
}
