#pragma once
// The back-arrow button. Pressed, it runs its press function when it has one; otherwise it goes back in the
// application of its component, or, without a component, pops the nearest navigator if the route allows it.
#include "kit/widgets/Framework.h"

#include <functional>
#include <memory>

class Component;

class BackButtonM : public kit::StatelessWidget {
public:
    explicit BackButtonM(std::function<void()> onPressed = {}, std::weak_ptr<Component> component = {});
    const std::function<void()> onPressed;
    const std::weak_ptr<Component> component;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
