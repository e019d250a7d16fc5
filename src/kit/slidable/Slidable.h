#pragma once
// A list row that slides sideways over a drawer of action buttons: sliding towards the end of the axis reveals
// `actions` at the start, sliding towards the start reveals `secondaryActions` at the end.
#include "kit/widgets/Icon.h"

#include <chrono>
#include <functional>
#include <optional>

namespace kit {

struct SlidableProps {
    KeyRef key{};
    WidgetRef child{};
    WidgetList actions{};
    WidgetList secondaryActions{};
    // Each action's share of the row's length along the axis.
    double actionExtentRatio = 0.25;
    // The part of a pane that, revealed on release, opens the row fully.
    double showAllActionsThreshold = 0.5;
    std::chrono::milliseconds movementDuration{200};
    Axis direction = Axis::horizontal;
    // An open row closes when the scroll view around it scrolls.
    bool closeOnScroll = true;
    bool enabled = true;
    // A release faster than this (logical pixels per second) in the opening direction opens the row.
    double fastThreshold = 2500;
};

class Slidable : public PropsWidget<StatefulWidget, SlidableProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;

    // What the actions below a row reach it by.
    class Handle {
    public:
        virtual ~Handle() = default;
        virtual void close() = 0;
        // Which side is open: 1 the actions, -1 the secondary actions, 0 none (or in between).
        virtual int openSide() const = 0;
    };
    static Handle* of(BuildContext& context);
};

// A plain action: its content centred on a background colour.
struct SlideActionProps {
    KeyRef key{};
    WidgetRef child{};
    std::optional<Color> color{};
    bool closeOnTap = true;
    std::function<void()> onTap{};
};
class SlideAction : public PropsWidget<StatelessWidget, SlideActionProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

// An action of a glyph, a view below it and a caption, in the foreground colour (black on a light background and
// white on a dark one when unset).
struct IconSlideActionProps {
    KeyRef key{};
    std::optional<IconData> icon{};
    WidgetRef iconWidget{};
    std::optional<QString> caption{};
    Color color = Color(0xFFFFFFFF);
    std::optional<Color> foregroundColor{};
    bool closeOnTap = true;
    std::function<void()> onTap{};
};
class IconSlideAction : public PropsWidget<StatelessWidget, IconSlideActionProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

} // namespace kit
