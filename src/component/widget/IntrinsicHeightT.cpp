/*
 * Wraps one child in the toolkit's IntrinsicHeight; the child is the only setting, and an empty
 * slot is filled by layout_family::childView with the edit-tips placeholder.
 */
#include "component/widget/IntrinsicHeightT.h"

#include "kit/widgets/Basic.h"

using namespace Qt::Literals::StringLiterals;

IntrinsicHeightT::IntrinsicHeightT()
    : Descriptor(u"尽可能高"_s, u"IntrinsicHeightT"_s, u"child"_s) {}

KeyTable<IntrinsicHeightT> IntrinsicHeightT::describe() {
    return KeyTable<IntrinsicHeightT>().alias().slot(u"child"_s, &IntrinsicHeightT::child);
}

kit::WidgetRef IntrinsicHeightT::build() {
    return kit::make<kit::IntrinsicHeight>({.child = layout_family::childView(child, this)});
}
