/*
 * Describes a straight progress bar with up to four child slots and builds its widget. Values that
 * the bar needs get a fallback in build(), while the progress and animation side is gathered by
 * percentRunOf, which comes from the percent indicator family.
 */
#include "component/widget/LinearPercentIndicatorT.h"

#include "component/enum/MainAxisAlignment.h"
#include "component/widget/PercentIndicatorFamily.h"

using namespace Qt::Literals::StringLiterals;

// The last argument is the key of one of the four slots that describe() declares.
LinearPercentIndicatorT::LinearPercentIndicatorT()
    : Descriptor(u"条形进度条"_s, u"LinearPercentIndicatorT"_s, u"leading"_s) {}

// Number keys set by scripts are strict about their kind: percent takes 1.0 but raises on 1, and
// animationDuration takes 500 but raises on 500.0.
KeyTable<LinearPercentIndicatorT> LinearPercentIndicatorT::describe() {
    using L = LinearPercentIndicatorT;
    return KeyTable<L>()
        .alias()
        .prop(u"fillColor"_s, &L::fillColor)
        .prop<CastDouble>(u"percent"_s, &L::percent)
        .prop<CastDouble>(u"lineHeight"_s, &L::lineHeight)
        .prop<CastDouble>(u"width"_s, &L::width)
        .prop(u"backgroundColor"_s, &L::backgroundColor)
        .prop(u"progressColor"_s, &L::progressColor)
        .prop(u"animation"_s, &L::animation)
        .prop<CastInt>(u"animationDuration"_s, &L::animationDuration)
        .prop(u"animateFromLastPercent"_s, &L::animateFromLastPercent)
        .prop(u"isRTL"_s, &L::isRTL)
        .slot(u"leading"_s, &L::leading)
        .slot(u"trailing"_s, &L::trailing)
        .slot(u"center"_s, &L::center)
        .prop(u"addAutomaticKeepAlive"_s, &L::addAutomaticKeepAlive)
        .prop(u"padding"_s, &L::padding)
        .prop(u"alignment"_s, &L::alignment)
        .prop(u"clipLinearGradient"_s, &L::clipLinearGradient)
        .prop(u"restartAnimation"_s, &L::restartAnimation)
        .event(u"onAnimationEnd"_s)
        .slot(u"widgetIndicator"_s, &L::widgetIndicator);
}

// An unset fill colour becomes fully transparent and an unset line height becomes 5.0, but an
// unset width is passed on as unset. The three slots are resolved with no owner, unlike the
// single-child wrappers, which pass themselves to childView.
kit::WidgetRef LinearPercentIndicatorT::build() {
    return kit::make<LinearPercentIndicatorM>({.run = percentRunOf(*this),
                                               .fillColor = fillColor.value_or(kit::Color(0x00000000)),
                                               .lineHeight = lineHeight.value_or(5.0),
                                               .width = width,
                                               .backgroundColor = backgroundColor.value_or(kit::Color(0xFFB8C7CB)),
                                               .progressColor = progressColor.value_or(kit::Color(0xFFF44336)),
                                               .isRTL = isRTL.value_or(false),
                                               .padding = padding.value_or(kit::EdgeInsets{}),
                                               .alignment = alignment.value_or(kit::MainAxisAlignment::start),
                                               .leading = layout_family::childView(leading, nullptr),
                                               .trailing = layout_family::childView(trailing, nullptr),
                                               .center = layout_family::childView(center, nullptr)});
}
