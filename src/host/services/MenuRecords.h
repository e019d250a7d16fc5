#pragma once
// The records of the menu: entries, the role's permission groups with their badges, the stored recent entries.
#include "base/Value.h"

#include <QtCore/QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

struct MMenuItem;
using MenuItemRef = std::shared_ptr<MMenuItem>;
// Every entry made since the menu was last rebuilt, by id.
using MenuItemMap = std::map<std::int64_t, MenuItemRef>;

struct MMenuItemArgs {
    std::int64_t id = 0;
    std::int64_t parentId = 0;
    std::optional<QString> uri{};
    std::optional<QString> iconKey{};
    std::optional<std::int64_t> type{};
    std::optional<std::vector<MenuItemRef>> argChildren{};
    std::optional<bool> badgeShow{};
    std::optional<QString> badgeKey{};
    std::optional<QString> badgeTitle{};
    std::optional<QString> badgeColor{};
};

struct MMenuItem {
    // Makes an entry and enters it into `map` under its id, replacing one made earlier with that id. An entry made
    // without a type is for display only: kind 1 and not openable.
    static MenuItemRef make(MenuItemMap& map, QString text, MMenuItemArgs args = {});

    std::int64_t id = 0;
    std::int64_t parentId = 0;
    std::optional<QString> uri;
    QString text;
    std::optional<QString> iconKey;
    bool openable = false;
    std::optional<std::vector<MenuItemRef>> argChildren;
    std::int64_t type = 1;
    std::optional<bool> badgeShow;
    std::optional<QString> badgeKey;
    std::optional<QString> badgeTitle;
    std::optional<QString> badgeColor;

    // The icon-font code point of the entry, or nothing when the broken-image icon stands in.
    std::optional<std::int64_t> iconCode(const std::map<QString, std::int64_t>& codes) const;
};

struct PermissionInfoBadge {
    std::optional<std::int64_t> id;
    std::optional<QString> value;
    std::optional<QString> color;
    std::optional<QString> createTime;

    static PermissionInfoBadge fromJson(const base::Value& map);
    base::Value toJson() const;
};

struct PermissionInfo {
    std::optional<std::int64_t> id;
    std::optional<std::int64_t> parentId;
    std::optional<QString> name;
    std::optional<QString> headUrl;
    std::optional<QString> hook;
    std::optional<QString> pageUri;
    std::optional<std::int64_t> typeId;
    std::optional<QString> badgeKey;
    std::optional<QString> badgeEndTime;
    std::optional<PermissionInfoBadge> badge;
    std::optional<std::int64_t> sort;

    static PermissionInfo fromJson(const base::Value& map);
    base::Value toJson() const;
    // name/type/uri/icon, absent values as "null".
    QString toString() const;
    bool hasPageUri() const { return pageUri && !pageUri->isEmpty(); }
};

struct MUserHistory {
    QStringList userHistory;
    std::vector<std::int64_t> userHistoryId;
    // The record on the account host; travels beside the JSON text.
    std::optional<std::int64_t> id;

    static MUserHistory fromJson(const base::Value& map);
    base::Value toJson() const;
};

enum class EMenuBuild { all, history };
