/*
 * Makes the fixed-count grid available to documents. The property table binds the JSON keys to the
 * fields, and `build` turns the children into views and passes them on with the layout settings.
 */
#include "component/widget/AdminGridViewCountT.h"

#include "component/enum/ScrollPhysics.h"
#include "component/middleWidget/WGridView.h"

using namespace Qt::Literals::StringLiterals;

AdminGridViewCountT::AdminGridViewCountT()
    : Descriptor(u"GridCount"_s, u"AdminGridViewCountT"_s, u"children"_s) {}

KeyTable<AdminGridViewCountT> AdminGridViewCountT::describe() {
    return KeyTable<AdminGridViewCountT>()
        .alias()
        .listSlot(u"children"_s, &AdminGridViewCountT::children, key_flag::standard | key_flag::emptyAsNull)
        .prop(u"padding"_s, &AdminGridViewCountT::padding)
        .prop(u"physics"_s, &AdminGridViewCountT::physics)
        .prop<CastDouble>(u"crossAxisSpacing"_s, &AdminGridViewCountT::crossAxisSpacing)
        .prop<CastDouble>(u"mainAxisSpacing"_s, &AdminGridViewCountT::mainAxisSpacing)
        .prop<CastInt>(u"crossAxisCount"_s, &AdminGridViewCountT::crossAxisCount)
        .prop<CastDouble>(u"childAspectRatio"_s, &AdminGridViewCountT::childAspectRatio);
}

kit::WidgetRef AdminGridViewCountT::build() {
    // The settings go on as optionals, without a fallback here. An unset `crossAxisCount`
    // therefore reaches the view as empty and not as the 2 that a new descriptor holds, so the
    // view has to cope with a missing value.
    return kit::make<AdminGridViewCountM>({.children = layout_family::childViewsOrNone(children, this),
                                           .padding = padding,
                                           .physics = physics,
                                           .crossAxisSpacing = crossAxisSpacing,
                                           .mainAxisSpacing = mainAxisSpacing,
                                           .crossAxisCount = crossAxisCount,
                                           .childAspectRatio = childAspectRatio});
}
