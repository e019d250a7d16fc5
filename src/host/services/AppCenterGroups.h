#pragma once
// The groups the application centre lists, taken from the menu service at each build: recent entries, welcome
// entries, top-level entries, then one group per folder, each with the entries that get tiles.
#include "host/services/MenuRecords.h"

class QoMenu;

// The kind of the recent group.
inline constexpr int kAppCenterRecentKind = -2;

struct AppCenterGroup {
    // -2 recent, -5 welcome, -1 top level; 0 for a folder group.
    int kind = 0;
    QString title;
    std::vector<MenuItemRef> tiles;
    // The recent group's title carries the action that empties the recent entries.
    bool clearable = false;
};

// Tiles of the recent group beyond this count are cut to one more: 10 on a landscape window, 6 on a portrait one.
int appCenterDefaultShowCount(int width, int height);
std::vector<AppCenterGroup> appCenterGroups(const QoMenu& menu, int width, int height);
// The recent group alone, listed by appCenterGroups only while the recent entries are not empty.
AppCenterGroup appCenterRecentGroup(const QoMenu& menu, int width, int height);
// A badge colour text as ARGB: decimal or "0x" hexadecimal, low 32 bits; red without one, 0 when it does not parse.
std::uint32_t appCenterBadgeColor(const std::optional<QString>& text);
