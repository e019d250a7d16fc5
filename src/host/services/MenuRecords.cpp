/*
 * Converts menu permissions, their badges and the user's history between JSON values and records,
 * and creates menu items that are entered in a map by id. Reading is lenient: a field of an
 * unexpected type becomes an absent optional instead of an error. Writing permissions and badges
 * keeps every key and gives null for absent values, so both directions must use the same key
 * names.
 */
#include "host/services/MenuRecords.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Numbers are not turned into text; anything but a string counts as absent.
std::optional<QString> optText(const base::Value& v) {
    if (v.isString()) return v.toString();
    return std::nullopt;
}

std::optional<std::int64_t> optInt(const base::Value& v) {
    if (v.isInt()) return v.toInt();
    // The fraction is cut off towards zero, so 3.9 is read as 3 and -3.9 as -3.
    if (v.isDouble()) return std::int64_t(v.toDouble());
    return std::nullopt;
}

template <class T> base::Value orNull(const std::optional<T>& v) {
    return v ? base::Value(*v) : base::Value();
}

} // namespace

// The new item is owned jointly by the map and the caller. An item already stored under the same
// id is replaced in the map, while other holders keep the old one.
MenuItemRef MMenuItem::make(MenuItemMap& map, QString text, MMenuItemArgs args) {
    auto item = std::make_shared<MMenuItem>();
    item->id = args.id;
    item->parentId = args.parentId;
    item->uri = std::move(args.uri);
    item->text = std::move(text);
    item->iconKey = std::move(args.iconKey);
    // Records whether a type was given at all, which the default on the next line would hide:
    // without one the item has type 1 but is not openable.
    item->openable = args.type.has_value();
    item->type = args.type.value_or(1);
    item->argChildren = std::move(args.argChildren);
    item->badgeShow = args.badgeShow;
    item->badgeKey = std::move(args.badgeKey);
    item->badgeTitle = std::move(args.badgeTitle);
    item->badgeColor = std::move(args.badgeColor);
    map[item->id] = item;
    return item;
}

// Gives no code when the key is absent, empty or unknown to the glyph map, so a caller must be
// ready to draw the item without a glyph.
std::optional<std::int64_t> MMenuItem::iconCode(const std::map<QString, std::int64_t>& codes) const {
    if (!iconKey || iconKey->isEmpty()) return std::nullopt;
    const auto it = codes.find(*iconKey);
    if (it == codes.end()) return std::nullopt;
    return it->second;
}

PermissionInfoBadge PermissionInfoBadge::fromJson(const base::Value& map) {
    return {optInt(map.get(u"id")), optText(map.get(u"permission_group_badge_value")),
            optText(map.get(u"permission_group_badge_color")), optText(map.get(u"create_time"))};
}

base::Value PermissionInfoBadge::toJson() const {
    return base::Value::map({{u"id"_s, orNull(id)},
                             {u"permission_group_badge_value"_s, orNull(value)},
                             {u"permission_group_badge_color"_s, orNull(color)},
                             {u"create_time"_s, orNull(createTime)}});
}

PermissionInfo PermissionInfo::fromJson(const base::Value& m) {
    PermissionInfo p;
    p.id = optInt(m.get(u"id"));
    p.parentId = optInt(m.get(u"parent_id"));
    p.name = optText(m.get(u"permission_group_name"));
    p.headUrl = optText(m.get(u"head_url"));
    p.hook = optText(m.get(u"hook"));
    p.pageUri = optText(m.get(u"page_uri"));
    p.typeId = optInt(m.get(u"permission_group_type_id"));
    p.badgeKey = optText(m.get(u"badge_key"));
    p.badgeEndTime = optText(m.get(u"badge_end_time"));
    // The badge is set only from a map, so null or any other value leaves the permission without
    // one.
    if (const base::Value b = m.get(u"permission_group_badge"); b.isMap()) p.badge = PermissionInfoBadge::fromJson(b);
    p.sort = optInt(m.get(u"sort"));
    return p;
}

base::Value PermissionInfo::toJson() const {
    return base::Value::map({{u"id"_s, orNull(id)},
                             {u"parent_id"_s, orNull(parentId)},
                             {u"permission_group_name"_s, orNull(name)},
                             {u"head_url"_s, orNull(headUrl)},
                             {u"hook"_s, orNull(hook)},
                             {u"page_uri"_s, orNull(pageUri)},
                             {u"permission_group_type_id"_s, orNull(typeId)},
                             {u"badge_key"_s, orNull(badgeKey)},
                             {u"badge_end_time"_s, orNull(badgeEndTime)},
                             {u"permission_group_badge"_s, badge ? badge->toJson() : base::Value()},
                             {u"sort"_s, orNull(sort)}});
}

// Joins name, type id, page address and head address, with "null" for absent parts: name Orders
// and type 2 alone give "Orders/2/null/null".
QString PermissionInfo::toString() const {
    const auto t = [](const std::optional<QString>& v) { return v.value_or(u"null"_s); };
    return t(name) + u'/' + (typeId ? QString::number(*typeId) : u"null"_s) + u'/' + t(pageUri) + u'/' + t(headUrl);
}

MUserHistory MUserHistory::fromJson(const base::Value& map) {
    MUserHistory h;
    if (auto* l = map.get(u"user_history").asList())
        for (const auto& v : *l)
            h.userHistory << (v.isString() ? v.toString() : v.isInt() ? QString::number(v.toInt()) : QString());
    if (auto* l = map.get(u"user_history_id").asList())
        for (const auto& v : *l)
            if (auto i = optInt(v)) h.userHistoryId.push_back(*i);
    h.id = optInt(map.get(u"id"));
    return h;
}

// Writes the two lists only; the id that fromJson reads is left out, and empty lists are still
// written as lists.
base::Value MUserHistory::toJson() const {
    std::vector<base::Value> texts, ids;
    for (const auto& t : userHistory)
        texts.emplace_back(t);
    for (auto i : userHistoryId)
        ids.emplace_back(i);
    return base::Value::map({{u"user_history"_s, base::Value::list(std::move(texts))},
                             {u"user_history_id"_s, base::Value::list(std::move(ids))}});
}
