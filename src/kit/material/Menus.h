#pragma once

// Menus that open over the page in their own route: the popup menu of a button and the list of a drop-down.

#include "kit/material/Buttons.h"
#include "kit/navigation/Routes.h"

namespace kit {

// One row of a menu, without its value.
struct MenuEntry {
    KeyRef key{};
    bool enabled = true;
    double height = 48;
    WidgetRef child{};
};

struct MenuOptions {
    Rect anchor{};                      // the opener's box in view coordinates
    std::optional<int> selectedIndex{}; // that row is laid over the opener
    double elevation = 8;
    std::optional<Color> color{};
    double minWidth = 112;
    std::optional<double> maxHeight{};
};

// Pushes a menu of `entries` placed at the anchor and kept on screen; completes with the index of the row that
// was tapped (an int), or nothing when the menu was dismissed.
base::Completer<RouteResult> showMenuAt(BuildContext& context, std::vector<MenuEntry> entries, MenuOptions options);

// Calls `then` with what a route was popped with, once it is.
void whenPopped(base::Completer<RouteResult> popped, std::function<void(const RouteResult&)> then);

// The view rectangle of the box that `context` builds.
Rect globalBoxOf(BuildContext& context);

class EditableTextState;
// The cut / copy / paste / select-all menu of a text field at a view position; nothing shows when no action
// applies (hidden text offers none).
void showTextContextMenu(EditableTextState& field, Offset at);

template <class T> struct PopupMenuItem {
    KeyRef key{};
    T value{};
    bool enabled = true;
    double height = 48;
    WidgetRef child{};
};

// A button (an icon or its child) that opens a menu of items and reports the one chosen.
template <class T> class PopupMenuButton : public StatelessWidget {
public:
    struct Props {
        KeyRef key{};
        std::function<std::vector<PopupMenuItem<T>>(BuildContext&)> itemBuilder{};
        std::optional<T> initialValue{};
        std::optional<QString> tooltip{};
        double elevation = 8;
        EdgeInsets padding = EdgeInsets::all(8);
        // Moves the menu from the button's corner (the menu opens over the button where no item is selected).
        Offset offset{};
        std::optional<Color> color{};
        bool enabled = true;
        WidgetRef icon{};
        std::function<void(const T&)> onSelected{};
        std::function<void()> onCanceled{};
        WidgetRef child{};
    };
    explicit PopupMenuButton(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};

    WidgetRef build(BuildContext& context) const override {
        std::function<void()> open{};
        if (props.enabled && props.itemBuilder) {
            BuildContext* ctx = &context;
            open = [ctx, p = props] { show(*ctx, p); };
        }
        if (props.child) return make<InkWell>({.onTap = open, .child = props.child});
        return make<IconButton>({.padding = props.padding,
                                 .tooltip = props.tooltip,
                                 .onPressed = open,
                                 .icon = props.icon ? props.icon : make<Icon>({.icon = IconData::material(0xe5d4)})});
    }

private:
    static void show(BuildContext& context, const Props& p) {
        auto items = std::make_shared<std::vector<PopupMenuItem<T>>>(p.itemBuilder(context));
        std::vector<MenuEntry> entries{};
        std::optional<int> selected{};
        for (size_t i = 0; i < items->size(); ++i) {
            const auto& item = (*items)[i];
            entries.push_back({item.key, item.enabled, item.height, item.child});
            if (p.initialValue && *p.initialValue == item.value) selected = int(i);
        }
        auto popped = showMenuAt(context, std::move(entries),
                                 {.anchor = globalBoxOf(context).shift(p.offset),
                                  .selectedIndex = selected,
                                  .elevation = p.elevation,
                                  .color = p.color});
        whenPopped(popped, [items, onSelected = p.onSelected, onCanceled = p.onCanceled](const RouteResult& r) {
            if (const int* i = std::any_cast<int>(&r); i && *i >= 0 && size_t(*i) < items->size()) {
                if (onSelected) onSelected((*items)[size_t(*i)].value);
            } else if (onCanceled) {
                onCanceled();
            }
        });
    }
};

template <class T> struct DropdownMenuItem {
    KeyRef key{};
    T value{};
    bool enabled = true;
    WidgetRef child{};
};

// The selected item over an underline, with an arrow; a tap opens the list with the selected row over it.
WidgetRef buildDropdownField(BuildContext& context, WidgetRef shown, bool enabled, bool isExpanded, bool isDense,
                             double iconSize, WidgetRef icon, std::optional<WidgetRef> underline,
                             std::optional<TextStyle> style, std::function<void()> onTap);

template <class T> class DropdownButton : public StatelessWidget {
public:
    struct Props {
        KeyRef key{};
        std::vector<DropdownMenuItem<T>> items{};
        std::optional<T> value{};
        WidgetRef hint{};
        WidgetRef disabledHint{};
        int elevation = 8;
        std::optional<TextStyle> style{};
        std::optional<WidgetRef> underline{};
        WidgetRef icon{};
        double iconSize = 24;
        bool isDense = false;
        bool isExpanded = false;
        std::optional<double> itemHeight{};
        std::optional<Color> dropdownColor{};
        std::optional<double> menuMaxHeight{};
        std::function<void(const T&)> onChanged{}; // null disables the button
    };
    explicit DropdownButton(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};

    WidgetRef build(BuildContext& context) const override {
        const bool enabled = bool(props.onChanged) && !props.items.empty();
        std::optional<int> selected{};
        for (size_t i = 0; i < props.items.size(); ++i)
            if (props.value && props.items[i].value == *props.value) selected = int(i);
        WidgetRef shown = selected ? props.items[size_t(*selected)].child
                                   : (!enabled && props.disabledHint ? props.disabledHint : props.hint);
        std::function<void()> open{};
        if (enabled) {
            BuildContext* ctx = &context;
            open = [ctx, p = props, selected] {
                std::vector<MenuEntry> entries{};
                const double h = p.itemHeight.value_or(48);
                for (const auto& item : p.items)
                    entries.push_back({item.key, item.enabled, h, item.child});
                const Rect anchor = globalBoxOf(*ctx);
                auto popped = showMenuAt(*ctx, std::move(entries),
                                         {.anchor = anchor,
                                          .selectedIndex = selected.value_or(0),
                                          .elevation = double(p.elevation),
                                          .color = p.dropdownColor,
                                          .minWidth = anchor.width(),
                                          .maxHeight = p.menuMaxHeight});
                whenPopped(popped, [items = p.items, onChanged = p.onChanged](const RouteResult& r) {
                    if (const int* i = std::any_cast<int>(&r); i && *i >= 0 && size_t(*i) < items.size())
                        onChanged(items[size_t(*i)].value);
                });
            };
        }
        return buildDropdownField(context, shown, enabled, props.isExpanded, props.isDense, props.iconSize, props.icon,
                                  props.underline, props.style, std::move(open));
    }
};

} // namespace kit
