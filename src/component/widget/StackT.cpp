/*
 * Describes a stack of overlapping children and builds it from the children list, an alignment and
 * a text direction.
 */
#include "component/widget/StackT.h"

#include "component/enum/TextDirection.h"
#include "component/staticConst/Alignment.h"
#include "kit/widgets/Layout.h"

using namespace Qt::Literals::StringLiterals;

StackT::StackT()
    : Descriptor(u"层叠布局"_s, u"StackT"_s, u"children"_s) {}

KeyTable<StackT> StackT::describe() {
    return KeyTable<StackT>()
        .prop(u"alignment"_s, &StackT::alignment)
        .prop(u"textDirection"_s, &StackT::textDirection)
        .listSlot(u"children"_s, &StackT::children, key_flag::standard | key_flag::emptyAsNull)
        .alias();
}

// Clipping is fixed and not offered as a key, so a child that reaches beyond the stack is cut at
// its edge. An unset textDirection is passed on empty, and list order decides what is painted on
// top.
kit::WidgetRef StackT::build() {
    // The names of the alignment are absolute, so the default stays top-left whatever the text direction.
    return kit::make<kit::Stack>({.alignment = alignment.value_or(kit::Alignment::topLeft()),
                                  .textDirection = textDirection,
                                  .clipBehavior = kit::Clip::hardEdge,
                                  .children = layout_family::childViews(children, this)});
}
