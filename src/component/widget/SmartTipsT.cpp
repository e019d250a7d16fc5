/*
 * Describes a tip bubble and builds a SmartTipsM from its keys. The build first finds out whether
 * the component belongs to the app being edited, because there the two triggers are switched off.
 * When the bubble opens or closes, the widget's bool is wrapped as a script value and passed to
 * the function bound to onShowStateChange.
 */
#include "component/widget/SmartTipsT.h"

#include "component/middleWidget/SmartTipsM.h"
#include "component/widget/EventCallbacks.h"
#include "engine/ComponentTree.h"
#include "engine/EditingEnvironmentType.h"

using namespace Qt::Literals::StringLiterals;

// The defaults are set here and not in the header. build() has no fallbacks of its own, so a key
// cleared to null reaches the widget empty.
SmartTipsT::SmartTipsT()
    : Descriptor(u"智能提示"_s, u"SmartTipsT"_s, u"child"_s)
    , tapShow(true)
    , cursorEntersShow(true)
    , showDirection(kit::PreferDirection::topCenter)
    , backgroundColor(kit::Color(0xFFD4EAF4))
    , horizontalOffset(0.0)
    , verticalOffset(0.0)
    , defaultText(u"瓦恩，雕刻你的创造!"_s) {}

KeyTable<SmartTipsT> SmartTipsT::describe() {
    return KeyTable<SmartTipsT>()
        .alias()
        .slot(u"child"_s, &SmartTipsT::child)
        .slot(u"showChild"_s, &SmartTipsT::showChild)
        .prop(u"tapShow"_s, &SmartTipsT::tapShow)
        .prop(u"cursorEntersShow"_s, &SmartTipsT::cursorEntersShow)
        .prop(u"showDirection"_s, &SmartTipsT::showDirection)
        .prop(u"backgroundColor"_s, &SmartTipsT::backgroundColor)
        .prop<CastDouble>(u"horizontalOffset"_s, &SmartTipsT::horizontalOffset)
        .prop<CastDouble>(u"verticalOffset"_s, &SmartTipsT::verticalOffset)
        .event(u"onShowStateChange"_s)
        .prop(u"defaultText"_s, &SmartTipsT::defaultText);
}

kit::WidgetRef SmartTipsT::build() {
    AppT* app = componentGetApp(this);
    // Without the test for null, a component that has no app would count as being edited whenever
    // app_edit() is null too.
    const bool design = app && app == app_edit();
    // In the editor tapShow and cursorEntersShow are replaced by false for this widget alone; the
    // keys keep their values, so saving the design does not lose them.
    return kit::make<SmartTipsM>(
        {.text = defaultText,
         .child = child ? child->builder() : nullptr,
         .showChild = showChild ? showChild->builder() : nullptr,
         .tapShow = design ? std::optional(false) : tapShow,
         .cursorEntersShow = design ? std::optional(false) : cursorEntersShow,
         .showDirection = showDirection,
         .backgroundColor = backgroundColor,
         .horizontalOffset = horizontalOffset,
         .verticalOffset = verticalOffset,
         .onShowStateChange = component_events::oneArg<bool>(componentGetEventMethod(this, u"onShowStateChange"_s),
                                                             [](bool shown) { return base::Value(shown); })});
}
