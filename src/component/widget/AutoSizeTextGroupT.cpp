/*
 * Carries one shared size group, made in the constructor, and builds to the child's view alone, or
 * to an empty box without one; the group is not handed to a widget here.
 */
#include "component/widget/AutoSizeTextGroupT.h"

#include "kit/widgets/AutoSizeText.h"

using namespace Qt::Literals::StringLiterals;

AutoSizeTextGroupT::AutoSizeTextGroupT()
    : Descriptor(u"文本自动缩放组"_s, u"AutoSizeTextGroupT"_s, u"child"_s)
    , autoSizeGroup(std::make_shared<kit::AutoSizeGroup>()) {}

KeyTable<AutoSizeTextGroupT> AutoSizeTextGroupT::describe() {
    return KeyTable<AutoSizeTextGroupT>().alias().slot(u"child"_s, &AutoSizeTextGroupT::child);
}

kit::WidgetRef AutoSizeTextGroupT::build() {
    return layout_family::orEmptyBox(layout_family::childView(child, this));
}
