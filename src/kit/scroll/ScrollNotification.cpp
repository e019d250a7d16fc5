/*
 * Carries a notification up the element tree, ancestor by ancestor, until a handler returns true.
 */
#include "kit/scroll/ScrollNotification.h"

#include "kit/scroll/Scrollable.h"

namespace kit {

void Notification::dispatch(BuildContext& context) const {
    context.visitAncestorElements([this](Element& e) {
        visitAncestor(e);
        auto* listener = dynamic_cast<const NotificationListenerBase*>(&e.widget());
        // False ends the walk, hence the negation; ancestors that are not listeners let it
        // continue.
        return !(listener && listener->handle(*this));
    });
}

void ScrollNotification::visitAncestor(Element& element) const {
    if (dynamic_cast<const Scrollable*>(&element.widget())) ++depth;
}

} // namespace kit
