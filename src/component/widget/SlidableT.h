#pragma once
// The slidable row and its two kinds of action: the row slides sideways to reveal the actions of either side; an
// action runs its script function when tapped and closes the row unless told not to.
#include "component/enum/Axis.h"
#include "component/staticConst/IconKeyCodec.h"
#include "component/widget/LayoutFamily.h"

class SlidableT final : public Descriptor<SlidableT> {
public:
    SlidableT();

    ComponentRef child;
    std::optional<ComponentList> actions;
    std::optional<ComponentList> secondaryActions;
    std::optional<double> showAllActionsThreshold = 0.5;
    std::optional<double> actionExtentRatio = 0.25;
    std::optional<kit::Duration> movementDuration = std::chrono::milliseconds(200);
    std::optional<kit::Axis> direction = kit::Axis::horizontal;
    std::optional<bool> closeOnScroll = true;
    std::optional<bool> enabled = true;
    std::optional<double> fastThreshold;

    static KeyTable<SlidableT> describe();
    kit::WidgetRef build() override;
};

class SlideActionT final : public Descriptor<SlideActionT> {
public:
    SlideActionT();

    ComponentRef child;
    std::optional<kit::Color> color;
    std::optional<bool> closeOnTap = true;
    std::optional<bool> visible = true;

    static KeyTable<SlideActionT> describe();
    kit::WidgetRef build() override;
};

class IconSlideActionT final : public Descriptor<IconSlideActionT> {
public:
    IconSlideActionT();

    std::optional<kit::IconData> icon;
    ComponentRef iconWidget;
    std::optional<QString> caption;
    std::optional<kit::Color> color;
    std::optional<kit::Color> foregroundColor;
    std::optional<bool> closeOnTap = true;
    std::optional<bool> visible = true;

    static KeyTable<IconSlideActionT> describe();
    kit::WidgetRef build() override;
};
