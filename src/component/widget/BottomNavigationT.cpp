/*
 * Turns the item list, the badge counts and the selected index into a bottom bar, and gives
 * scripts methods to change them. Items live as shared records: documents store only their texts,
 * while scripts hold the records themselves. Script methods resolve an item by title or position
 * through itemIndex(), and those that change the bar then call update() for a rebuild. Each build
 * hands the icons the shared anchors, which showTips() and setItemWidget() consult, so both do
 * nothing for an item that was not built yet. A tap comes back through a weak reference and sets
 * the index before the event.
 */
#include "component/widget/BottomNavigationT.h"

#include "base/TextForm.h"
#include "component/middleWidget/BottomNavigationM.h"
#include "component/staticConst/Icons.h"
#include "engine/ComponentEvents.h"
#include "engine/HostWidgetT.h"
#include "engine/view/Bubble.h"
#include "kit/material/Tabs.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

BNGRef defaultItem(const QString& title, const QString& icon) {
    auto item = std::make_shared<BNG>();
    item->title = title;
    item->icons = icon;
    return item;
}

// A null value gives an unset text, but another type throws: a title of 5 is an error and is not
// turned into "5".
std::optional<QString> itemText(const base::Map& node, QStringView key) {
    const Value v = node.value(key);
    if (v.isNull()) return std::nullopt;
    if (!v.isString()) throwValueTypeError(v, u"String"_s);
    return v.toString();
}

} // namespace

// All three keys are written even when unset, as null, which itemText() reads back as unset.
Value BNG::toJson() const {
    const auto text = [](const std::optional<QString>& t) { return t ? Value(*t) : Value(); };
    return Value::map({{Value(u"title"_s), text(title)},
                       {Value(u"icons"_s), text(icons)},
                       {Value(u"activeIcons"_s), text(activeIcons)}});
}

// Null and an empty list both give the two default items, so a bar saved with an empty list comes
// back with two. Copying goes through here as well, so an unset list is copied as the defaults.
BNGList ConfigDataBNG::fromJson(const Value& v) {
    if (v.isNull() || (v.isList() && v.asList()->isEmpty()))
        return {defaultItem(u"首页"_s, u"home"_s), defaultItem(u"我的"_s, u"account_circle"_s)};
    if (!v.isList()) throwValueTypeError(v, u"List<BNG>"_s);
    BNGList out;
    for (const Value& element : *v.asList()) {
        if (!element.isMap()) throwValueTypeError(element, u"BNG"_s);
        const base::Map& node = *element.asMap();
        auto item = std::make_shared<BNG>();
        item->title = itemText(node, u"title");
        item->icons = itemText(node, u"icons");
        item->activeIcons = itemText(node, u"activeIcons");
        out.push_back(std::move(item));
    }
    return out;
}

Value ConfigDataBNG::toJson(const std::optional<BNGList>& items) {
    if (!items) return {};
    std::vector<Value> out;
    out.reserve(items->size());
    for (const auto& item : *items)
        out.push_back(item->toJson());
    return Value::list(std::move(out));
}

// The list is new at each read while its records are the live ones. A script that adds to the list
// it got must set it again to change the bar.
Value KeyCodec<std::optional<BNGList>>::get(const std::optional<BNGList>& v) {
    if (!v) return {};
    std::vector<Value> out;
    out.reserve(v->size());
    for (const auto& item : *v)
        out.push_back(Value(base::Ref<base::HostObject>(new BNGValue(item))));
    return Value::list(std::move(out));
}

// Unlike fromJson(), this keeps an empty list empty and refuses plain maps: each element must be a
// record object. A bad element throws before a list is returned, and the error names the whole
// list.
std::optional<BNGList> KeyCodec<std::optional<BNGList>>::set(const Value& v) {
    if (v.isNull()) return std::nullopt;
    if (!v.isList()) throwValueTypeError(v, typeName());
    BNGList out;
    for (const Value& element : *v.asList()) {
        const BNGValue* record = BNGValue::from(element);
        if (!record) throwValueTypeError(v, typeName());
        out.push_back(record->item);
    }
    return out;
}

BottomNavigationT::BottomNavigationT()
    : Descriptor(u"底部导航"_s, u"BottomNavigationT"_s, QString()) {}

KeyTable<BottomNavigationT> BottomNavigationT::describe() {
    return KeyTable<BottomNavigationT>()
        .alias()
        .event(u"onTap"_s)
        .prop(u"backgroundColor"_s, &BottomNavigationT::backgroundColor)
        .prop(u"unselectedItemColor"_s, &BottomNavigationT::unselectedItemColor)
        .prop(u"selectedItemColor"_s, &BottomNavigationT::selectedItemColor)
        .prop<CastDouble>(u"unselectedFontSize"_s, &BottomNavigationT::unselectedFontSize)
        .prop<CastDouble>(u"selectedFontSize"_s, &BottomNavigationT::selectedFontSize)
        .prop(u"activeTextColors"_s, &BottomNavigationT::activeTextColors)
        .prop(u"items"_s, &BottomNavigationT::items)
        .prop<CastInt>(u"index"_s, &BottomNavigationT::index)
        .prop<CastDouble>(u"iconSize"_s, &BottomNavigationT::iconSize)
        .prop(u"badgesData"_s, &BottomNavigationT::badgesData);
}

// Compares with the stored title, not the translated label that build() shows. The first of
// several equal titles wins, and an unset title matches no name, not even an empty one.
int BottomNavigationT::itemNameGetIndex(const QString& name) const {
    if (!items) return -1;
    for (std::size_t i = 0; i < items->size(); ++i)
        if ((*items)[i]->title == name) return int(i);
    return -1;
}

// Clamping comes before the narrowing to int: 4294967296 would otherwise wrap to 0 and name the
// first item. It becomes the largest int instead, which the range check turns into -1.
int BottomNavigationT::itemIndex(const Value& ref) const {
    if (!items) return -1;
    int at = -1;
    if (ref.isString())
        at = itemNameGetIndex(ref.toString());
    else if (ref.isInt())
        at = int(std::clamp<std::int64_t>(ref.toInt(), -1, std::numeric_limits<int>::max()));
    return at >= 0 && at < int(items->size()) ? at : -1;
}

// Counts are keyed by the position as text, so they stay with the position when items are
// reordered. For position 2 the key is "2"; 5 and "5" both count as 5, and text that is no integer
// counts as 0.
std::int64_t BottomNavigationT::badgeCount(int position) const {
    const base::Map* data = badgesData.asMap();
    if (!data) return 0;
    const Value count = data->value(QString::number(position));
    if (count.isNull()) return 0;
    return base::intTryParse(base::textForm(count)).value_or(0);
}

void BottomNavigationT::updateBadges(const Value& ref, const Value& count) {
    const int at = itemIndex(ref);
    if (at < 0) return;
    // A fresh map each time: the old one may be held by a script or a copy.
    auto data = badgesData.isMap() ? base::Ref<base::Map>(new base::Map(*badgesData.asMap()))
                                   : base::Ref<base::Map>(new base::Map);
    // A count that is not an integer is stored as null, which badgeCount() reads as 0, so passing
    // null clears the badge.
    data->insert(Value(QString::number(at)), count.isInt() ? count : Value());
    badgesData = Value(data);
    update();
}

void BottomNavigationT::showTips(const Value& ref, const QString& text) {
    const int at = itemIndex(ref);
    if (at < 0) return;
    const auto it = itemContexts->live.find(at);
    if (it == itemContexts->live.end() || !it->second->mounted()) return;
    // The text is captured by value because the bubble may call the builder after this method has
    // returned.
    Bubble::showArrowBubble([text](const Bubble::CloseFunc&) { return kit::make<kit::Text>({.data = text}); },
                            *it->second);
}

void BottomNavigationT::setItemWidget(const Value& ref, kit::WidgetRef view, bool active) {
    const int at = itemIndex(ref);
    if (at < 0 || !view || !itemContexts->shown.contains(at)) return;
    // A valid position implies that items is set, so the dereference needs no check of its own.
    // The view goes into the shared record, so whoever else holds that record has it too.
    BNG& item = *(*items)[std::size_t(at)];
    (active ? item.activeIconsWidget : item.iconsWidget) = std::move(view);
    update();
}

ExtendedMethodList BottomNavigationT::getExtendedMethodList() {
    ExtendedMethodList methods = Component::getExtendedMethodList();
    // Missing arguments read as null: updateBadges(1) alone clears the badge at position 1.
    const auto arg = [](std::span<const Value> args, std::size_t i) { return i < args.size() ? args[i] : Value(); };
    methods.insert(u"updateBadges"_s, layout_family::scriptMethod<BottomNavigationT>(
                                          this, [arg](BottomNavigationT& b, std::span<const Value> args) {
                                              b.updateBadges(arg(args, 0), arg(args, 1));
                                              return Value();
                                          }));
    methods.insert(
        u"itemNameGetIndex"_s,
        layout_family::scriptMethod<BottomNavigationT>(this, [arg](BottomNavigationT& b, std::span<const Value> args) {
            const Value name = arg(args, 0);
            // Only text is looked up here; a number gives -1, though the other methods accept it
            // as a position.
            return Value(name.isString() ? b.itemNameGetIndex(name.toString()) : -1);
        }));
    methods.insert(u"showTips"_s, layout_family::scriptMethod<BottomNavigationT>(
                                      this, [arg](BottomNavigationT& b, std::span<const Value> args) {
                                          b.showTips(arg(args, 0), base::textForm(arg(args, 1)));
                                          return Value();
                                      }));
    methods.insert(
        u"setItemWidget"_s,
        layout_family::scriptMethod<BottomNavigationT>(this, [arg](BottomNavigationT& b, std::span<const Value> args) {
            const Value view = arg(args, 1);
            kit::WidgetRef widget;
            // A component is built once, now, and only the resulting view is kept. An argument
            // that is neither a view nor a component leaves the widget null, and setItemWidget()
            // then ignores the call.
            if (const auto* handle = dynamic_cast<const WidgetHandle*>(view.asObject()))
                widget = handle->widget;
            else if (ComponentRef c = fromHandle(view)) {
                // Shown inside the bar: the bar itself or what holds it would show itself without end.
                descriptor_detail::refuseAsChild(b, u"setItemWidget"_s, *c);
                widget = c->builder();
            }
            const Value active = arg(args, 2);
            b.setItemWidget(arg(args, 0), std::move(widget), active.isBool() && active.toBool());
            return Value();
        }));
    return methods;
}

void BottomNavigationT::tap(int position) {
    // The index is set before the event is raised, so the handler finds the new selection in
    // place.
    setValue(u"index"_s, Value(position));
    raiseDetached(this, u"onTap"_s, Value(position));
}

kit::WidgetRef BottomNavigationT::build() {
    std::vector<kit::BottomNavigationBarItem> bar;
    if (items) {
        for (std::size_t i = 0; i < items->size(); ++i) {
            const BNG& item = *(*items)[i];
            const int at = int(i);
            const std::int64_t count = badgeCount(at);
            const auto badgeIcon = [&](const std::optional<QString>& name, const kit::WidgetRef& view) {
                // The count is limited to 0 to 1000 before it is narrowed to int: -3 becomes 0 and
                // 5000 becomes 1000.
                return kit::make<BadgeAnchorIcon>(
                    {.badge = {.index = at,
                               .icon = name ? iconDataFromJson(Value(*name)) : std::nullopt,
                               .iconWidget = view,
                               .count = int(std::clamp<std::int64_t>(count, 0, 1000)),
                               .contexts = {}},
                     .anchors = itemContexts});
            };
            kit::WidgetRef icon = badgeIcon(item.icons, item.iconsWidget);
            // Without an activeIcons name the selected state reuses the plain icon widget, and
            // activeIconsWidget is not consulted. Both variants carry the same position and count.
            kit::WidgetRef active = item.activeIcons ? badgeIcon(item.activeIcons, item.activeIconsWidget) : icon;
            bar.push_back({.icon = icon, .activeIcon = active, .label = translate(item.title.value_or(QString()))});
        }
    }
    // The tap handler holds the component weakly, so the bar does not keep it alive and a tap
    // after it is gone does nothing.
    std::weak_ptr<Component> weak = weak_from_this();
    // Unset sizes fall back to the same numbers as the field defaults. An unset or negative index
    // selects the first item.
    return kit::make<kit::BottomNavigationBar>(
        {.items = std::move(bar),
         .currentIndex = int(std::clamp<std::int64_t>(index.value_or(0), 0, std::numeric_limits<int>::max())),
         .type = kit::BottomNavigationBarType::fixed,
         .backgroundColor = backgroundColor,
         .iconSize = iconSize.value_or(24),
         .selectedItemColor = selectedItemColor,
         .unselectedItemColor = unselectedItemColor,
         .selectedFontSize = selectedFontSize.value_or(14),
         .unselectedFontSize = unselectedFontSize.value_or(12),
         .onTap = [weak](int i) {
             if (auto self = std::static_pointer_cast<BottomNavigationT>(weak.lock())) self->tap(i);
         }});
}
