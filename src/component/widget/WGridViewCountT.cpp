/*
 * Describes a grid with a set tile count and builds its WGridViewCount. describe() ties the
 * document keys to the members, build() turns the members into widget arguments, and clone()
 * leaves the copy to a shared helper. The settings are optionals, so build() has to allow for an
 * empty one.
 */
#include "component/widget/WGridViewCountT.h"

#include "component/enum/Axis.h"
#include "component/enum/ScrollPhysics.h"
#include "component/middleWidget/WGridView.h"

using namespace Qt::Literals::StringLiterals;

WGridViewCountT::WGridViewCountT()
    : Descriptor(u"数量网格布局"_s, u"WGridViewCountT"_s, u"children"_s) {}

// The count is read through CastInt and the spacings and ratio through CastDouble, to fit their
// std::int64_t and double members. Code that reads children must allow for no list at all, since
// the member is an optional list.
KeyTable<WGridViewCountT> WGridViewCountT::describe() {
    return KeyTable<WGridViewCountT>()
        .alias()
        .prop<CastInt>(u"crossAxisCount"_s, &WGridViewCountT::crossAxisCount)
        .prop(u"scrollDirection"_s, &WGridViewCountT::scrollDirection)
        .prop(u"physics"_s, &WGridViewCountT::physics)
        .prop(u"shrinkWrap"_s, &WGridViewCountT::shrinkWrap)
        .prop(u"padding"_s, &WGridViewCountT::padding)
        .prop<CastDouble>(u"mainAxisSpacing"_s, &WGridViewCountT::mainAxisSpacing)
        .prop<CastDouble>(u"crossAxisSpacing"_s, &WGridViewCountT::crossAxisSpacing)
        .prop<CastDouble>(u"childAspectRatio"_s, &WGridViewCountT::childAspectRatio)
        .listSlot(u"children"_s, &WGridViewCountT::children, key_flag::standard | key_flag::emptyAsNull);
}

// The count goes through safeCount with 4 beside it, not through value_or. Padding has no
// fallback, so an empty one reaches the grid as empty. With mainAxisSpacing empty and
// childAspectRatio 1.5, the grid gets 0.0 and 1.5.
kit::WidgetRef WGridViewCountT::build() {
    // A setting that the document lacks is taken as a new grid has it.
    return kit::make<WGridViewCount>(
        {.crossAxisCount = grid_tiles::safeCount(crossAxisCount, 4),
         .grid = {.scrollDirection = scrollDirection.value_or(kit::Axis::vertical),
                  .physics = physics.value_or(kit::ScrollPhysics::make(kit::ScrollPhysicsKind::never)),
                  .shrinkWrap = shrinkWrap.value_or(true),
                  .padding = padding,
                  .mainAxisSpacing = mainAxisSpacing.value_or(0.0),
                  .crossAxisSpacing = crossAxisSpacing.value_or(0.0),
                  .childAspectRatio = childAspectRatio.value_or(1.0),
                  .children = layout_family::childViews(children, this)}});
}

ComponentRef WGridViewCountT::clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) {
    return layout_family::cloneThroughJson(*this, parent, key, index, cloneMap);
}
