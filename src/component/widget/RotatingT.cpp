/*
 * Describes a component with an angle, a scale and one child, and builds a Rotating widget from
 * them. Unset numbers are handed on unset, so any default is the widget's.
 */
#include "component/widget/RotatingT.h"

#include "component/middleWidget/Rotating.h"

using namespace Qt::Literals::StringLiterals;

RotatingT::RotatingT()
    : Descriptor(u"旋转缩放"_s, u"RotatingT"_s, u"child"_s) {}

KeyTable<RotatingT> RotatingT::describe() {
    return KeyTable<RotatingT>()
        .alias()
        .prop<CastDouble>(u"angle"_s, &RotatingT::angle)
        .prop<CastDouble>(u"scale"_s, &RotatingT::scale)
        .slot(u"child"_s, &RotatingT::child);
}

kit::WidgetRef RotatingT::build() {
    return kit::make<Rotating>({.angle = angle, .scale = scale, .child = layout_family::childView(child, this)});
}
