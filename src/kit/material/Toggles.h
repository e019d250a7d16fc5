#pragma once

// Two- and three-state controls: Checkbox, Switch and Radio, each with a round ink reaction.

#include "kit/material/InkWell.h"
#include "kit/rendering/Semantics.h"
#include "kit/widgets/MouseRegion.h"

namespace kit {

class AnimationController;

// A painter that calls a function and always repaints, for controls whose look is a few drawn shapes.
class FunctionPainter : public CustomPainter {
public:
    explicit FunctionPainter(std::function<void(Canvas&, Size)> fn)
        : fn_(std::move(fn)) {}
    void paint(Canvas& canvas, Size size) const override { fn_(canvas, size); }
    bool shouldRepaint(const CustomPainter&) const override { return true; }

private:
    std::function<void(Canvas&, Size)> fn_;
};

// The square a control takes: 48 pixels with a padded touch target, 40 shrink-wrapped.
double toggleExtent(MaterialTapTargetSize size);

// The tap area of a control: a round ink reaction around a painted shape centred in `size`.
struct ToggleableProps {
    Size size{};
    double splashRadius = 20;
    std::optional<Color> focusColor{};
    std::optional<Color> hoverColor{};
    std::optional<Color> overlayColor{};
    std::optional<MouseCursor> mouseCursor{};
    bool autofocus = false;
    std::function<void()> onTap{};
    std::function<void(Canvas&, Size)> paint{};
    // Its state for assistive technology (checked, toggled or selected); the tap comes from the control.
    SemanticsProperties semantics{};
};
WidgetRef buildToggleable(ToggleableProps p);

struct CheckboxProps {
    KeyRef key{};
    std::optional<bool> value = false; // unset: the third state of a tristate box
    bool tristate = false;
    std::optional<Color> activeColor{};
    std::optional<Color> checkColor{};
    std::optional<Color> focusColor{};
    std::optional<Color> hoverColor{};
    std::optional<Color> overlayColor{};
    std::optional<double> splashRadius{};
    std::optional<MaterialTapTargetSize> materialTapTargetSize{};
    std::optional<MouseCursor> mouseCursor{};
    std::optional<BorderSide> side{};
    std::optional<BorderRadius> borderRadius{};
    bool autofocus = false;
    // Null disables the box. A tristate box goes false, true, null, false ...
    std::function<void(std::optional<bool>)> onChanged{};
};
class Checkbox : public PropsWidget<StatelessWidget, CheckboxProps> {
public:
    using PropsWidget::PropsWidget;
    static constexpr double kWidth = 18;
    // The value a tap moves to.
    static std::optional<bool> next(std::optional<bool> value, bool tristate);
    WidgetRef build(BuildContext& context) const override;
};

struct SwitchProps {
    KeyRef key{};
    bool value = false;
    std::optional<Color> activeColor{};
    std::optional<Color> activeTrackColor{};
    std::optional<Color> inactiveThumbColor{};
    std::optional<Color> inactiveTrackColor{};
    std::optional<Color> focusColor{};
    std::optional<Color> hoverColor{};
    std::optional<double> splashRadius{};
    std::optional<MaterialTapTargetSize> materialTapTargetSize{};
    std::optional<MouseCursor> mouseCursor{};
    bool autofocus = false;
    std::function<void(bool)> onChanged{};
};
class Switch : public PropsWidget<StatefulWidget, SwitchProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
};

// One choice of a group: selected when its value is the group's value.
struct RadioLook {
    std::optional<Color> activeColor{};
    std::optional<Color> focusColor{};
    std::optional<Color> hoverColor{};
    std::optional<Color> overlayColor{};
    std::optional<double> splashRadius{};
    std::optional<MaterialTapTargetSize> materialTapTargetSize{};
    std::optional<MouseCursor> mouseCursor{};
    bool autofocus = false;
};
WidgetRef buildRadio(BuildContext& context, bool selected, bool enabled, const RadioLook& look,
                     std::function<void()> onTap);

template <class T> class Radio : public StatelessWidget {
public:
    struct Props {
        KeyRef key{};
        T value{};
        std::optional<T> groupValue{};
        bool toggleable = false; // a tap on the selected radio clears the group
        RadioLook look{};
        std::function<void(std::optional<T>)> onChanged{};
    };
    explicit Radio(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef build(BuildContext& context) const override {
        const bool selected = props.groupValue && *props.groupValue == props.value;
        std::function<void()> tap{};
        if (props.onChanged)
            tap = [p = props, selected] {
                if (selected && p.toggleable)
                    p.onChanged(std::nullopt);
                else if (!selected)
                    p.onChanged(p.value);
            };
        return buildRadio(context, selected, bool(props.onChanged), props.look, std::move(tap));
    }
};

} // namespace kit
