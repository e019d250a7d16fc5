/*
 * Builds a SafeAreaNorm around one child from four side flags, a minimum inset and a padding flag.
 * The settings are optional so that an emptied value can be told from an explicit one, and build()
 * settles the emptied ones.
 */
#include "component/widget/SafeAreaT.h"

#include "norm/SafeAreaNorm.h"

using namespace Qt::Literals::StringLiterals;

SafeAreaT::SafeAreaT()
    : Descriptor(u"安全视图"_s, u"SafeAreaT"_s, u"child"_s) {}

KeyTable<SafeAreaT> SafeAreaT::describe() {
    return KeyTable<SafeAreaT>()
        .alias()
        .prop(u"left"_s, &SafeAreaT::left)
        .prop(u"top"_s, &SafeAreaT::top)
        .prop(u"right"_s, &SafeAreaT::right)
        .prop(u"bottom"_s, &SafeAreaT::bottom)
        .prop(u"minimum"_s, &SafeAreaT::minimum)
        .prop(u"maintainBottomViewPadding"_s, &SafeAreaT::maintainBottomViewPadding)
        .slot(u"child"_s, &SafeAreaT::child);
}

// The fields start out with these same defaults, so a fallback counts only for a field emptied
// since: an empty `top` acts as true, while an explicit false stays false.
kit::WidgetRef SafeAreaT::build() {
    // A document without a flag keeps that side clear, as a new safe area does.
    return kit::make<SafeAreaNorm>({.left = left.value_or(true),
                                    .top = top.value_or(true),
                                    .right = right.value_or(true),
                                    .bottom = bottom.value_or(true),
                                    .minimum = minimum.value_or(kit::EdgeInsets{}),
                                    .maintainBottomViewPadding = maintainBottomViewPadding.value_or(false),
                                    .child = layout_family::orEmptyBox(layout_family::childView(child, this))});
}

// The copy can therefore differ from its source in `minimum`, unset here and zero there, but
// build() treats the two alike.
ComponentRef SafeAreaT::clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) {
    // Through the document form, so a null minimum arrives as zero insets.
    return layout_family::cloneThroughJson(*this, parent, key, index, cloneMap);
}
