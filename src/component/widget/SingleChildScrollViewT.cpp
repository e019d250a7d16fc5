/*
 * Describes a scrolling container for one child and builds the kit's scroll view from its keys.
 * The constructor names child as the slot that describe() registers, and build() turns that slot
 * into a view.
 */
#include "component/widget/SingleChildScrollViewT.h"

#include "component/enum/Axis.h"
#include "kit/scroll/ScrollView.h"

using namespace Qt::Literals::StringLiterals;

SingleChildScrollViewT::SingleChildScrollViewT()
    : Descriptor(u"滚动容器[单子]"_s, u"SingleChildScrollViewT"_s, u"child"_s) {}

KeyTable<SingleChildScrollViewT> SingleChildScrollViewT::describe() {
    return KeyTable<SingleChildScrollViewT>()
        .prop(u"scrollDirection"_s, &SingleChildScrollViewT::scrollDirection)
        .prop(u"reverse"_s, &SingleChildScrollViewT::reverse)
        .prop(u"padding"_s, &SingleChildScrollViewT::padding)
        .prop(u"primary"_s, &SingleChildScrollViewT::primary)
        .slot(u"child"_s, &SingleChildScrollViewT::child)
        .prop(u"restorationId"_s, &SingleChildScrollViewT::restorationId)
        .alias();
}

kit::WidgetRef SingleChildScrollViewT::build() {
    // A null direction scrolls vertically and a null reverse means false, the same as the field
    // defaults. Padding and primary have no default and go on as they are, so the scroll view can
    // tell unset from false.
    return kit::make<kit::SingleChildScrollView>({.scrollDirection = scrollDirection.value_or(kit::Axis::vertical),
                                                  .reverse = reverse.value_or(false),
                                                  .padding = padding,
                                                  .primary = primary,
                                                  .child = layout_family::childView(child, this)});
}
