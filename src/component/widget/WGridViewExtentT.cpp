/*
 * Describes a grid bounded by a largest tile extent and builds its WGridViewExtent. describe()
 * ties the document keys to the members, build() fills in what is empty and makes the widget, and
 * clone() leaves the copy to a shared helper. The settings that are not about the extent go into a
 * nested grid argument.
 */
#include "component/widget/WGridViewExtentT.h"

#include "component/enum/Axis.h"
#include "component/enum/ScrollPhysics.h"
#include "component/middleWidget/WGridView.h"

using namespace Qt::Literals::StringLiterals;

WGridViewExtentT::WGridViewExtentT()
    : Descriptor(u"范围网格布局"_s, u"WGridViewExtentT"_s, u"children"_s) {}

// The extent, spacings and ratio are read through CastDouble because their members are doubles.
// The children key feeds an optional list, which may hold no list at all.
KeyTable<WGridViewExtentT> WGridViewExtentT::describe() {
    return KeyTable<WGridViewExtentT>()
        .alias()
        .prop(u"scrollDirection"_s, &WGridViewExtentT::scrollDirection)
        .prop<CastDouble>(u"maxCrossAxisExtent"_s, &WGridViewExtentT::maxCrossAxisExtent)
        .prop(u"physics"_s, &WGridViewExtentT::physics)
        .prop(u"shrinkWrap"_s, &WGridViewExtentT::shrinkWrap)
        .prop(u"padding"_s, &WGridViewExtentT::padding)
        .prop<CastDouble>(u"mainAxisSpacing"_s, &WGridViewExtentT::mainAxisSpacing)
        .prop<CastDouble>(u"crossAxisSpacing"_s, &WGridViewExtentT::crossAxisSpacing)
        .prop<CastDouble>(u"childAspectRatio"_s, &WGridViewExtentT::childAspectRatio)
        .listSlot(u"children"_s, &WGridViewExtentT::children, key_flag::standard | key_flag::emptyAsNull);
}

// value_or acts on an empty optional alone: an empty extent becomes 64, while a set 100 stays 100.
// Padding is the setting without a fallback, so the widget can still tell empty insets from given
// ones.
kit::WidgetRef WGridViewExtentT::build() {
    // A setting that the document lacks is taken as a new grid has it.
    return kit::make<WGridViewExtent>(
        {.maxCrossAxisExtent = maxCrossAxisExtent.value_or(64.0),
         .grid = {.scrollDirection = scrollDirection.value_or(kit::Axis::vertical),
                  .physics = physics.value_or(kit::ScrollPhysics::make(kit::ScrollPhysicsKind::never)),
                  .shrinkWrap = shrinkWrap.value_or(true),
                  .padding = padding,
                  .mainAxisSpacing = mainAxisSpacing.value_or(0.0),
                  .crossAxisSpacing = crossAxisSpacing.value_or(0.0),
                  .childAspectRatio = childAspectRatio.value_or(1.0),
                  .children = layout_family::childViews(children, this)}});
}

ComponentRef WGridViewExtentT::clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) {
    return layout_family::cloneThroughJson(*this, parent, key, index, cloneMap);
}
