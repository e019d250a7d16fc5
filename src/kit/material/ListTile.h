/*
 * Declares the properties and widgets for list rows and dividers. Each widget is stateless and
 * turns its properties into other widgets in build. An unset optional means that a default is
 * chosen there, either a fixed number or a theme colour. The checkbox and switch tiles share
 * ControlListTileProps for everything except the control itself.
 */
#pragma once

// Rows of lists: ListTile with its checkbox and switch forms, and the dividers between rows.

#include "kit/material/Toggles.h"

namespace kit {

struct DividerProps {
    KeyRef key{};
    std::optional<double> height{}; // the space it takes; 16 when unset
    // Unset, zero or negative draws a line of 1.
    std::optional<double> thickness{};
    // Free space at the left end of the line, with endIndent for the right; both count as 0 when
    // unset.
    std::optional<double> indent{};
    std::optional<double> endIndent{};
    std::optional<Color> color{};
};
class Divider : public PropsWidget<StatelessWidget, DividerProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

struct VerticalDividerProps {
    KeyRef key{};
    // The space taken across the line, not the width of the stroke; 16 when unset.
    std::optional<double> width{};
    std::optional<double> thickness{};
    // Measured from the top, and endIndent from the bottom.
    std::optional<double> indent{};
    std::optional<double> endIndent{};
    std::optional<Color> color{};
};
class VerticalDivider : public PropsWidget<StatelessWidget, VerticalDividerProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

// A row of a fixed height with a leading widget, one to three lines of text and a trailing widget.
struct ListTileProps {
    KeyRef key{};
    WidgetRef leading{};
    WidgetRef title{};
    WidgetRef subtitle{};
    WidgetRef trailing{};
    // Sets the three-line height with or without a subtitle, and lets the subtitle use two lines.
    bool isThreeLine = false;
    std::optional<bool> dense{};
    // Replaces the default of 16 at both sides; minVerticalPadding is still added inside it.
    std::optional<EdgeInsets> contentPadding{};
    bool enabled = true;
    bool selected = false;
    // For text and icons of a selected, enabled tile; the theme's primary colour when unset.
    std::optional<Color> selectedColor{};
    std::optional<Color> iconColor{};
    std::optional<Color> textColor{};
    std::optional<Color> tileColor{};
    std::optional<Color> selectedTileColor{};
    std::optional<Color> focusColor{};
    std::optional<Color> hoverColor{};
    // Shapes the fill and also clips the ink.
    std::optional<ShapeBorder> shape{};
    std::optional<MouseCursor> mouseCursor{};
    // Between the texts and the leading or trailing widget; 16 when unset.
    std::optional<double> horizontalTitleGap{};
    std::optional<double> minVerticalPadding{};
    std::optional<double> minLeadingWidth{};
    bool autofocus = false;
    // Without this and onLongPress the tile shows no ink.
    std::function<void()> onTap{};
    std::function<void()> onLongPress{};
};
class ListTile : public PropsWidget<StatelessWidget, ListTileProps> {
public:
    using PropsWidget::PropsWidget;
    // The height of a tile with these parts.
    static double heightFor(const Props& p);
    WidgetRef build(BuildContext& context) const override;
};

// The platform value puts the control at the end, like trailing.
enum class ListTileControlAffinity { leading, trailing, platform };

struct ControlListTileProps {
    WidgetRef title{};
    WidgetRef subtitle{};
    WidgetRef secondary{};
    bool isThreeLine = false;
    std::optional<bool> dense{};
    bool selected = false;
    ListTileControlAffinity controlAffinity = ListTileControlAffinity::platform;
    std::optional<EdgeInsets> contentPadding{};
    std::optional<Color> tileColor{};
    std::optional<Color> selectedTileColor{};
    std::optional<ShapeBorder> shape{};
    bool autofocus = false;
};

// A tile whose tap toggles a checkbox in it.
struct CheckboxListTileProps {
    KeyRef key{};
    std::optional<bool> value = false;
    bool tristate = false;
    std::optional<Color> activeColor{};
    std::optional<Color> checkColor{};
    ControlListTileProps tile{};
    // Leaving it empty disables the whole tile.
    std::function<void(std::optional<bool>)> onChanged{};
};
class CheckboxListTile : public PropsWidget<StatelessWidget, CheckboxListTileProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

// A tile whose tap toggles a switch in it.
struct SwitchListTileProps {
    KeyRef key{};
    bool value = false;
    std::optional<Color> activeColor{};
    std::optional<Color> activeTrackColor{};
    std::optional<Color> inactiveThumbColor{};
    std::optional<Color> inactiveTrackColor{};
    ControlListTileProps tile{};
    // Receives the opposite of value; leaving it empty disables the whole tile.
    std::function<void(bool)> onChanged{};
};
class SwitchListTile : public PropsWidget<StatelessWidget, SwitchListTileProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

} // namespace kit
