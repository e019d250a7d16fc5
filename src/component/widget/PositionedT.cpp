/*
 * Describes a child placed inside a stack and builds its kit::Positioned. The four distances and
 * two sizes go through as optionals, so one that is not set reaches the widget as unset and not as
 * 0.
 */
#include "component/widget/PositionedT.h"

#include "kit/widgets/Layout.h"

using namespace Qt::Literals::StringLiterals;

PositionedT::PositionedT()
    : Descriptor(u"绝对定位"_s, u"PositionedT"_s, u"child"_s) {}

KeyTable<PositionedT> PositionedT::describe() {
    return KeyTable<PositionedT>()
        .prop<CastDouble>(u"left"_s, &PositionedT::left)
        .prop<CastDouble>(u"top"_s, &PositionedT::top)
        .prop<CastDouble>(u"right"_s, &PositionedT::right)
        .prop<CastDouble>(u"bottom"_s, &PositionedT::bottom)
        .prop<CastDouble>(u"width"_s, &PositionedT::width)
        .prop<CastDouble>(u"height"_s, &PositionedT::height)
        .slot(u"child"_s, &PositionedT::child)
        .alias();
}

kit::WidgetRef PositionedT::build() {
    return kit::make<kit::Positioned>({.left = left,
                                       .top = top,
                                       .right = right,
                                       .bottom = bottom,
                                       .width = width,
                                       .height = height,
                                       .child = layout_family::orEmptyBox(layout_family::childView(child, this))});
}
