/*
 * Describes a box of fixed size and builds it from two optional lengths and a child. An unset
 * length is passed on empty rather than as 0, which would collapse the box.
 */
#include "component/widget/SizedBoxT.h"

#include "kit/widgets/Basic.h"

using namespace Qt::Literals::StringLiterals;

SizedBoxT::SizedBoxT()
    : Descriptor(u"宽高约束"_s, u"SizedBoxT"_s, u"child"_s) {}

KeyTable<SizedBoxT> SizedBoxT::describe() {
    return KeyTable<SizedBoxT>()
        .alias()
        .prop<CastDouble>(u"width"_s, &SizedBoxT::width)
        .prop<CastDouble>(u"height"_s, &SizedBoxT::height)
        .slot(u"child"_s, &SizedBoxT::child);
}

kit::WidgetRef SizedBoxT::build() {
    return kit::make<kit::SizedBox>(
        {.width = width, .height = height, .child = child ? child->builder() : kit::WidgetRef{}});
}
