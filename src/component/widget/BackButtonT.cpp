/*
 * Builds the back button's view from the handler bound to "onPressed" and a weak reference to this
 * component, so that the view does not keep the component alive.
 */
#include "component/widget/BackButtonT.h"

#include "component/middleWidget/BackButtonM.h"
#include "component/widget/EventCallbacks.h"

using namespace Qt::Literals::StringLiterals;

BackButtonT::BackButtonT()
    : Descriptor(u"返回按钮"_s, u"BackButtonT"_s, QString()) {}

KeyTable<BackButtonT> BackButtonT::describe() {
    return KeyTable<BackButtonT>().alias().event(u"onPressed"_s);
}

kit::WidgetRef BackButtonT::build() {
    return std::make_shared<BackButtonM>(component_events::noArgs(componentGetEventMethod(this, u"onPressed"_s)),
                                         weak_from_this());
}
