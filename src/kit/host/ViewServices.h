#pragma once

#include "kit/focus/Focus.h"
#include "kit/text/TextInput.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/MouseRegion.h"

namespace kit {

// What every view gets without set-up: one gesture arena, mouse tracking with its cursor, keyboard focus, text input
// for the focused editable text, a layer for drag feedback and the layer of the toast service, offered to the widgets
// below through their scopes. A host owns one and puts `wrap` around the app's root widget.
class ViewServices {
public:
    explicit ViewServices(ViewBinding& binding);
    ~ViewServices();
    ViewServices(const ViewServices&) = delete;
    ViewServices& operator=(const ViewServices&) = delete;

    ViewGestures& gestures() { return gestures_; }
    MouseTracker& mouseTracker() { return mouse_; }
    FocusManager& focusManager() { return focus_; }
    TextInput& textInput() { return textInput_; }
    WidgetRef wrap(WidgetRef app);

private:
    ViewGestures gestures_;
    MouseTracker mouse_;
    FocusManager focus_;
    TextInput textInput_;
};

} // namespace kit
