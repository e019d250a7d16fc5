/*
 * Turns the entries of `menuData` into menu rows, and a pick into a stored `item` and an event.
 * The rows are made twice: build() tries them to decide whether the button gets a menu, and the
 * item builder makes them again from the data as it then stands. Both callbacks hold the component
 * weakly, so a view that outlives it gets no items and ignores a pick.
 */
#include "component/widget/PopupMenuButtonT.h"

#include "base/TextForm.h"
#include "component/staticConst/Icons.h"
#include "kit/material/Menus.h"
#include "kit/widgets/Text.h"
#include "norm/IconText.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double kMenuRowHeight = 25;

// One row: a map with "icon" shows the glyph before its "text"; anything else its printed form.
std::optional<kit::WidgetRef> popupMenuRow(const base::Value& entry) {
    // The presence of the key decides, even when its value is null. A map without "icon" goes to
    // textForm whole, its "text" not singled out.
    if (const base::Map* map = entry.asMap(); map && map->contains(u"icon"_s)) {
        const base::Value label = map->value(u"text"_s);
        // A null or missing label gives an empty text; a number gives no row, which makes menuRows
        // refuse the whole menu.
        if (!label.isNull() && !label.isString()) return std::nullopt;
        const std::optional<kit::IconData> glyph = iconDataFromJson(map->value(u"icon"_s));
        // An unknown glyph keeps its place.
        kit::WidgetRef icon = glyph ? kit::make<kit::Icon>({.icon = glyph, .size = 16, .color = kit::Colors::black})
                                    : kit::make<kit::SizedBox>({.width = 16.0, .height = 16.0});
        return kit::make<IconText>({.text = label.isNull() ? QString() : label.toString(), .icon = std::move(icon)});
    }
    return kit::make<IconText>({.text = base::textForm(entry)});
}

} // namespace

PopupMenuButtonT::PopupMenuButtonT()
    : Descriptor(u"屏幕菜单"_s, u"PopupMenuButtonT"_s, u"child"_s) {}

KeyTable<PopupMenuButtonT> PopupMenuButtonT::describe() {
    using P = PopupMenuButtonT;
    return KeyTable<P>()
        .alias()
        .prop(u"tooltip"_s, &P::tooltip)
        .prop<CastDouble>(u"elevation"_s, &P::elevation)
        .prop(u"padding"_s, &P::padding)
        .slot(u"child"_s, &P::child)
        .slot(u"icon"_s, &P::icon)
        .prop(u"enabled"_s, &P::enabled)
        .prop(u"color"_s, &P::color)
        .prop(u"captureInheritedThemes"_s, &P::captureInheritedThemes)
        .prop(u"menuData"_s, &P::menuData)
        .prop(u"item"_s, &P::item, {.flags = key_flag::listed | key_flag::answered | key_flag::json | key_flag::cloned})
        .prop(u"onItemTap"_s, &P::onItemTap)
        .prop(u"offset"_s, &P::offset);
}

KeyValueTypes PopupMenuButtonT::getKeyValueType(ComponentKeyType which) const {
    // The event is a property of the older kind, but the event table still names it.
    if (which == ComponentKeyType::function) return {{u"onItemTap"_s, u"FunType"_s}};
    return Descriptor::getKeyValueType(which);
}

std::optional<std::vector<kit::WidgetRef>> PopupMenuButtonT::menuRows(const base::Value& menuData) {
    const base::List* entries = menuData.asList();
    if (!entries) return std::nullopt;
    std::vector<kit::WidgetRef> rows;
    for (const base::Value& entry : *entries) {
        std::optional<kit::WidgetRef> row = popupMenuRow(entry);
        // One entry without a row discards the rows made so far, so a returned vector has exactly
        // one row per entry. An empty list gives an empty vector, not nullopt.
        if (!row) return std::nullopt;
        rows.push_back(std::move(*row));
    }
    return rows;
}

void PopupMenuButtonT::pick(const base::Value& entry) {
    // Stored before the event is raised, so that a handler finds the new pick in `item`.
    item = entry;
    // Not awaited; in the designer no function is found.
    raiseDetached(this, u"onItemTap"_s);
}

kit::WidgetRef PopupMenuButtonT::build() {
    using Menu = kit::PopupMenuButton<base::Value>;
    // Elevation, padding and enabled, when cleared to null, fall back to the values a new button
    // starts with: 5, 2 and true.
    Menu::Props p{.tooltip = tooltip,
                  .elevation = elevation.value_or(5),
                  .padding = padding.value_or(kit::EdgeInsets::all(2)),
                  .offset = offset.value_or(kit::Offset{}),
                  .color = color,
                  .enabled = enabled.value_or(true)};
    // The child wins when both a child and an icon are set.
    if (const ComponentRef& face = child) {
        p.child = face->builder();
    } else if (icon) {
        p.icon = icon->builder();
    } else {
        p.child = kit::make<kit::Text>({.data = u"屏幕菜单"_s});
    }
    // A menu that its data cannot make does not open.
    if (menuRows(menuData)) {
        std::weak_ptr<Component> weak = weak_from_this();
        p.itemBuilder = [weak](kit::BuildContext&) {
            std::vector<kit::PopupMenuItem<base::Value>> items;
            auto self = std::static_pointer_cast<PopupMenuButtonT>(weak.lock());
            if (!self) return items;
            const base::List* entries = self->menuData.asList();
            std::optional<std::vector<kit::WidgetRef>> rows = menuRows(self->menuData);
            // The data may have changed since build() tried it; if it no longer makes rows, the
            // menu gets no items.
            if (!entries || !rows) return items;
            // Row i belongs to entry i, and the entry itself is the item's value, so pick()
            // receives the original entry and not its label.
            for (std::size_t i = 0; i < rows->size(); ++i)
                items.push_back({.key = kit::valueKey(u"popup-row-"_s + QString::number(i)),
                                 .value = (*entries)[static_cast<std::int64_t>(i)],
                                 .height = kMenuRowHeight,
                                 .child = (*rows)[i]});
            return items;
        };
        p.onSelected = [weak](const base::Value& entry) {
            if (auto self = std::static_pointer_cast<PopupMenuButtonT>(weak.lock())) self->pick(entry);
        };
    }
    return kit::make<Menu>(std::move(p));
}
