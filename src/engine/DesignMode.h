#pragma once
// Design mode: components of the design application are shown in a frame that marks hover, selection and the drop
// target; a click selects one, a drag moves it, and palette prototypes can be dragged in, each drop checked against
// the layout rules and the target's slots.
#include "engine/Component.h"

#include <optional>

// An operand of a design drag: the dragged component (no key), or the drop target and the slot it offers.
struct DragTypeComponent {
    ComponentRef component;
    std::optional<QString> key{};
};

// Whether the component's root application is the design application.
bool componentInDesignMode(const Component* component);
// Makes the component the only selected one of its application and refreshes the views.
void componentSelect(Component* component);
// Moves the keyboard focus from the edit zone to the design module's hook node.
void editZoneUnFocus();
// The design decoration around a component's plain view; the view itself outside design mode and for the types
// that the palette leaves unwrapped.
kit::WidgetRef designDecoration(Component& component, kit::WidgetRef view);

// The design surface: the design application's edited page under the design navigator, rebuilt on every
// updateDesign().
kit::WidgetRef designSurface();
