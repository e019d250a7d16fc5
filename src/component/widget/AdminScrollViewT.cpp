/*
 * Offers documents a scrolling page body with an optional foot. The property table binds the
 * children, the spacing and the foot component to the fields, and `build` turns them into views
 * for the middle widget.
 */
#include "component/widget/AdminScrollViewT.h"

#include "component/enum/CrossAxisAlignment.h"
#include "component/middleWidget/AdminScrollView.h"

using namespace Qt::Literals::StringLiterals;

AdminScrollViewT::AdminScrollViewT()
    : Descriptor(u"通用布局"_s, u"AdminScrollViewT"_s, u"children"_s) {}

KeyTable<AdminScrollViewT> AdminScrollViewT::describe() {
    return KeyTable<AdminScrollViewT>()
        .alias()
        .listSlot(u"children"_s, &AdminScrollViewT::children, key_flag::standard | key_flag::emptyAsNull)
        .prop(u"padding"_s, &AdminScrollViewT::padding)
        .prop(u"crossAxisAlignment"_s, &AdminScrollViewT::crossAxisAlignment)
        .slot(u"bottomButton"_s, &AdminScrollViewT::bottomButton);
}

kit::WidgetRef AdminScrollViewT::build() {
    // The bouncing physics is fixed here and is not a document property. Padding and alignment may
    // reach the view empty, and without a `bottomButton` it gets an empty reference for the foot.
    return kit::make<AdminScrollView>({.items = layout_family::childViewsOrNone(children, this),
                                       .padding = padding,
                                       .physics = kit::ScrollPhysics::make(kit::ScrollPhysicsKind::bouncing),
                                       .crossAxisAlignment = crossAxisAlignment,
                                       .bottom = bottomButton ? bottomButton->builder() : kit::WidgetRef{}});
}
