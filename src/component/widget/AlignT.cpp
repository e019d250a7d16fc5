/*
 * Offers the toolkit's align widget to documents, with the properties bound by the table and
 * passed on by `build`.
 */
#include "component/widget/AlignT.h"

#include "component/staticConst/Alignment.h"
#include "kit/widgets/Basic.h"

using namespace Qt::Literals::StringLiterals;

AlignT::AlignT()
    : Descriptor(u"对齐"_s, u"AlignT"_s, u"child"_s) {}

// The factors have no default and stay empty unless they are set. With a `widthFactor` of 2, a
// child 50 wide gives a box 100 wide.
KeyTable<AlignT> AlignT::describe() {
    return KeyTable<AlignT>()
        .alias()
        .prop(u"alignment"_s, &AlignT::alignment)
        .prop<CastDouble>(u"widthFactor"_s, &AlignT::widthFactor)
        .prop<CastDouble>(u"heightFactor"_s, &AlignT::heightFactor)
        .slot(u"child"_s, &AlignT::child);
}

kit::WidgetRef AlignT::build() {
    // A document without a valid alignment centres, as a new box does.
    return kit::make<kit::Align>({.widthFactor = widthFactor,
                                  .heightFactor = heightFactor,
                                  .alignment = alignment.value_or(kit::Alignment::center()),
                                  .child = layout_family::childView(child, this)});
}
