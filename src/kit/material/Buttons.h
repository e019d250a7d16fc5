#pragma once

// Buttons: elevated, text and outlined buttons over one styled button, the icon button and the floating action
// button.

#include "kit/material/InkWell.h"
#include "kit/widgets/MouseRegion.h"

namespace kit {

// How a button looks in each state. An unset field takes the button kind's default.
struct ButtonStyle {
    MaterialStateProperty<Color> backgroundColor{};
    MaterialStateProperty<Color> foregroundColor{};
    MaterialStateProperty<Color> overlayColor{};
    MaterialStateProperty<Color> shadowColor{};
    MaterialStateProperty<double> elevation{};
    std::optional<TextStyle> textStyle{};
    std::optional<EdgeInsets> padding{};
    std::optional<Size> minimumSize{};
    std::optional<BorderSide> side{};
    std::optional<ShapeBorder> shape{};
    std::optional<Alignment> alignment{};
    std::optional<MaterialTapTargetSize> tapTargetSize{};
    std::optional<MouseCursor> mouseCursor{};

    // This style with its unset fields taken from `fallback`.
    ButtonStyle merge(const ButtonStyle& fallback) const;
};

// Flat colours and elevations per state, the way most callers set a button's look.
struct ButtonLook {
    std::optional<Color> backgroundColor{};
    std::optional<Color> foregroundColor{};
    std::optional<Color> disabledBackgroundColor{};
    std::optional<Color> disabledForegroundColor{};
    std::optional<Color> focusColor{};
    std::optional<Color> hoverColor{};
    std::optional<Color> highlightColor{};
    std::optional<Color> splashColor{};
    std::optional<Color> shadowColor{};
    std::optional<double> elevation{};
    std::optional<double> focusElevation{};
    std::optional<double> hoverElevation{};
    std::optional<double> highlightElevation{};
    std::optional<double> disabledElevation{};
    std::optional<TextStyle> textStyle{};
    std::optional<EdgeInsets> padding{};
    std::optional<Size> minimumSize{};
    std::optional<BorderSide> side{};
    std::optional<ShapeBorder> shape{};
    std::optional<Alignment> alignment{};
    std::optional<MaterialTapTargetSize> tapTargetSize{};
    std::optional<MouseCursor> mouseCursor{};

    // A style that sets only what this look sets.
    ButtonStyle toStyle() const;
};

enum class ButtonKind { elevated, text, outlined, floating };

// A button of the given kind: a material surface with an ink well, coloured by its state.
struct ButtonStyleButtonProps {
    KeyRef key{};
    ButtonKind kind = ButtonKind::text;
    std::optional<ButtonStyle> style{};
    Clip clipBehavior = Clip::none;
    bool autofocus = false;
    std::function<void()> onPressed{};
    std::function<void()> onLongPress{};
    WidgetRef child{};
};
class ButtonStyleButton : public PropsWidget<StatefulWidget, ButtonStyleButtonProps> {
public:
    using PropsWidget::PropsWidget;
    bool enabled() const { return bool(props.onPressed) || bool(props.onLongPress); }
    std::unique_ptr<State> createState() const override;
    // The kind's default style under a theme.
    static ButtonStyle defaultStyleOf(ButtonKind kind, const ThemeData& theme);
};

struct ButtonProps {
    KeyRef key{};
    std::optional<ButtonStyle> style{};
    Clip clipBehavior = Clip::none;
    bool autofocus = false;
    std::function<void()> onPressed{};
    std::function<void()> onLongPress{};
    WidgetRef child{};
};

// Defines a button class of one kind over ButtonStyleButton.
template <ButtonKind K> class KindButton : public StatelessWidget {
public:
    using Props = ButtonProps;
    explicit KindButton(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    static ButtonStyle styleFrom(const ButtonLook& look) { return look.toStyle(); }
    // A button with an icon before its label.
    static WidgetRef icon(Props p, WidgetRef icon, WidgetRef label);
    WidgetRef build(BuildContext&) const override {
        return make<ButtonStyleButton>({.kind = K,
                                        .style = props.style,
                                        .clipBehavior = props.clipBehavior,
                                        .autofocus = props.autofocus,
                                        .onPressed = props.onPressed,
                                        .onLongPress = props.onLongPress,
                                        .child = props.child});
    }
};

WidgetRef iconAndLabel(WidgetRef icon, WidgetRef label, double gap);

template <ButtonKind K> WidgetRef KindButton<K>::icon(Props p, WidgetRef icon, WidgetRef label) {
    p.child = iconAndLabel(std::move(icon), std::move(label), 8);
    return make<KindButton<K>>(std::move(p));
}

using ElevatedButton = KindButton<ButtonKind::elevated>;
using TextButton = KindButton<ButtonKind::text>;
using OutlinedButton = KindButton<ButtonKind::outlined>;

// A round ink reaction around an icon, at least 48 pixels square.
struct IconButtonProps {
    KeyRef key{};
    double iconSize = 24;
    EdgeInsets padding = EdgeInsets::all(8);
    Alignment alignment = Alignment::center();
    std::optional<double> splashRadius{};
    std::optional<Color> color{};
    std::optional<Color> focusColor{};
    std::optional<Color> hoverColor{};
    std::optional<Color> highlightColor{};
    std::optional<Color> splashColor{};
    std::optional<Color> disabledColor{};
    std::optional<MouseCursor> mouseCursor{};
    bool autofocus = false;
    std::optional<QString> tooltip{};
    bool enableFeedback = true;
    std::optional<BoxConstraints> constraints{};
    std::function<void()> onPressed{};
    WidgetRef icon{};
};
class IconButton : public PropsWidget<StatelessWidget, IconButtonProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

// A raised round button over the content: 56 pixels, 40 when mini, a 48-pixel stadium when extended.
struct FloatingActionButtonProps {
    KeyRef key{};
    std::optional<QString> tooltip{};
    std::optional<Color> foregroundColor{};
    std::optional<Color> backgroundColor{};
    std::optional<Color> focusColor{};
    std::optional<Color> hoverColor{};
    std::optional<Color> splashColor{};
    std::optional<double> elevation{};
    std::optional<double> focusElevation{};
    std::optional<double> hoverElevation{};
    std::optional<double> highlightElevation{};
    std::optional<double> disabledElevation{};
    std::optional<MouseCursor> mouseCursor{};
    bool mini = false;
    std::optional<ShapeBorder> shape{};
    Clip clipBehavior = Clip::none;
    bool autofocus = false;
    bool isExtended = false;
    std::function<void()> onPressed{};
    WidgetRef child{};
};
class FloatingActionButton : public PropsWidget<StatelessWidget, FloatingActionButtonProps> {
public:
    using PropsWidget::PropsWidget;
    static WidgetRef extended(Props p, WidgetRef label, WidgetRef icon = {});
    WidgetRef build(BuildContext& context) const override;
};

} // namespace kit
