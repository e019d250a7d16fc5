/*
 * Describes the toolkit's progress ring and builds it, adding an accessibility wrapper when one is
 * needed. The value goes through without a fallback, because an unset value has a meaning of its
 * own: it makes the ring spin.
 */
#include "component/widget/CircularProgressIndicatorT.h"

#include "kit/material/Progress.h"
#include "kit/widgets/SemanticsWidgets.h"

using namespace Qt::Literals::StringLiterals;

CircularProgressIndicatorT::CircularProgressIndicatorT()
    : Descriptor(u"圆形进度动画"_s, u"CircularProgressIndicatorT"_s, QString())
    , strokeWidth(4.0) {}

KeyTable<CircularProgressIndicatorT> CircularProgressIndicatorT::describe() {
    return KeyTable<CircularProgressIndicatorT>()
        .alias()
        .prop<CastDouble>(u"value"_s, &CircularProgressIndicatorT::value)
        .prop(u"backgroundColor"_s, &CircularProgressIndicatorT::backgroundColor)
        .prop<CastDouble>(u"strokeWidth"_s, &CircularProgressIndicatorT::strokeWidth)
        .prop(u"semanticsLabel"_s, &CircularProgressIndicatorT::semanticsLabel)
        .prop(u"semanticsValue"_s, &CircularProgressIndicatorT::semanticsValue);
}

kit::WidgetRef CircularProgressIndicatorT::build() {
    // A stored node without a stroke draws the toolkit's own.
    kit::WidgetRef ring = kit::make<kit::CircularProgressIndicator>({.value = value,
                                                                     .backgroundColor = backgroundColor,
                                                                     .strokeWidth = strokeWidth.value_or(4.0),
                                                                     .semanticsLabel = semanticsLabel});
    // The label goes to the ring itself, but the spoken value is carried by a Semantics node
    // around it. The test is for an unset value, so an empty text still gets the wrapper.
    if (!semanticsValue) return ring;
    return kit::make<kit::Semantics>({.properties = {.value = semanticsValue}, .child = ring});
}
