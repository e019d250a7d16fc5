#include "component/widget/VisibilityT.h"

#include "kit/widgets/Basic.h"

using namespace Qt::Literals::StringLiterals;

VisibilityT::VisibilityT()
    : Descriptor(u"显示隐藏"_s, u"VisibilityT"_s, u"child"_s) {}

KeyTable<VisibilityT> VisibilityT::describe() {
    return KeyTable<VisibilityT>()
        .alias()
        .slot(u"child"_s, &VisibilityT::child)
        .slot(u"replacement"_s, &VisibilityT::replacement)
        .prop(u"visible"_s, &VisibilityT::visible)
        .prop(u"maintainState"_s, &VisibilityT::maintainState)
        .prop(u"maintainAnimation"_s, &VisibilityT::maintainAnimation)
        .prop(u"maintainSize"_s, &VisibilityT::maintainSize)
        .prop(u"maintainSemantics"_s, &VisibilityT::maintainSemantics)
        .prop(u"maintainInteractivity"_s, &VisibilityT::maintainInteractivity);
}

kit::WidgetRef VisibilityT::build() {
    // The toolkit's wrapper decides by the same order: kept size, then kept state, then the replacement. A document
    // without a flag reads it as a new wrapper has it.
    return kit::make<kit::Visibility>(
        {.visible = visible.value_or(true),
         .replacement = replacement ? replacement->builder() : kit::make<kit::SizedBox>({.width = 0.0, .height = 0.0}),
         .maintainState = maintainState.value_or(false),
         .maintainAnimation = maintainAnimation.value_or(false),
         .maintainSize = maintainSize.value_or(false),
         .maintainInteractivity = maintainInteractivity.value_or(false),
         .child = layout_family::orEmptyBox(layout_family::childView(child, this))});
}
