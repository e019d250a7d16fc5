#include "component/widget/AdminButtonT.h"

#include "component/middleWidget/AdminButton.h"
#include "component/widget/EventCallbacks.h"

using namespace Qt::Literals::StringLiterals;

AdminButtonT::AdminButtonT()
    : Descriptor(u"底部按钮"_s, u"AdminButtonT"_s, QString()) {}

KeyTable<AdminButtonT> AdminButtonT::describe() {
    return KeyTable<AdminButtonT>().alias().prop(u"text"_s, &AdminButtonT::text).event(u"onPressed"_s);
}

kit::WidgetRef AdminButtonT::build() {
    // Looked up at each build, so a function bound later takes effect at the next rebuild.
    return kit::make<AdminButton>(
        {.text = text.value_or(QString()),
         .onPressed = component_events::noArgs(componentGetEventMethod(this, u"onPressed"_s))});
}
