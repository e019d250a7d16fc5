/*
 * Sets up a view's input services on one binding and nests their scopes around the app's widget.
 */
#include "kit/host/ViewServices.h"

#include "kit/popup/ToastService.h"
#include "kit/widgets/DragAndDrop.h"
#include "kit/widgets/FocusWidgets.h"

namespace kit {

ViewServices::ViewServices(ViewBinding& binding)
    : gestures_(binding)
    , mouse_(binding)
    , focus_(binding)
    , textInput_(binding) {}

ViewServices::~ViewServices() = default;

WidgetRef ViewServices::wrap(WidgetRef app) {
    // The scopes hold plain pointers into this object, so the wrapped tree has to go before it.
    return make<GestureArenaScope>({
        .arena = &gestures_.arena(),
        .child = make<FocusManagerScope>(
            {.manager = &focus_,
             .child = make<DragFeedbackLayer>({.child = ToastService::instance().overlayBuilder(std::move(app))})}),
    });
}

} // namespace kit
