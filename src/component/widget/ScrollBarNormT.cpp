/*
 * Builds a scrollbar for another component of the page, named by its id. How a component yields
 * its scroll controller is left to a lookup function, which setControllerOf() installs once for
 * all bars. build() finds the target, asks the lookup, keeps the result weakly and hands this
 * component itself to ScrollBarNormM.
 */
#include "component/widget/ScrollBarNormT.h"

#include "component/middleWidget/ScrollBarNormM.h"
#include "engine/ComponentTree.h"
#include "kit/scroll/ScrollController.h"
#include "kit/widgets/Basic.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// A function-local static is constructed on first use, so the lookup can be installed at any point
// during start-up.
ScrollBarNormT::ControllerOf& scrollBarControllerOf() {
    static ScrollBarNormT::ControllerOf lookup;
    return lookup;
}
} // namespace

ScrollBarNormT::ScrollBarNormT()
    : Descriptor(u"滚动条"_s, u"ScrollBarNormT"_s, QString()) {}

KeyTable<ScrollBarNormT> ScrollBarNormT::describe() {
    return KeyTable<ScrollBarNormT>()
        .alias()
        .prop<CastDouble>(u"thickness"_s, &ScrollBarNormT::thickness)
        .prop(u"scrollComponent"_s, &ScrollBarNormT::scrollComponent);
}

void ScrollBarNormT::setControllerOf(ControllerOf lookup) {
    scrollBarControllerOf() = std::move(lookup);
}

kit::WidgetRef ScrollBarNormT::build() {
    Component* target = scrollComponent ? componentGetComponent(this, *scrollComponent) : nullptr;
    // Without an id, or with one that finds no component, the bar takes up no space.
    if (!target) return kit::make<kit::SizedBox>({.width = 0.0, .height = 0.0});
    // An empty lookup tests false and is not called. A null result leaves `controller` as an
    // earlier build set it.
    if (const auto& lookup = scrollBarControllerOf())
        if (auto found = lookup(*target)) controller = found;
    return kit::make<ScrollBarNormM>(
        {.bar = std::static_pointer_cast<ScrollBarNormT>(shared_from_this()), .thickness = thickness});
}
