/*
 * Builds the application centre's groups from the menu service's current lists, and reads badge
 * colours. Entries of the hidden type are filtered out of every group but the recent one, which is
 * cut by window shape instead.
 */
#include "host/services/AppCenterGroups.h"

#include "host/services/QoMenu.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr std::int64_t kHiddenInCentre = 4;

std::vector<MenuItemRef> shownOf(const std::vector<MenuItemRef>& items) {
    std::vector<MenuItemRef> out;
    for (const auto& i : items)
        if (i->type != kHiddenInCentre) out.push_back(i);
    return out;
}

// An empty child list does not make a folder, so such an entry is listed at top level.
bool isFolder(const MMenuItem& item) {
    return item.argChildren && !item.argChildren->empty();
}

} // namespace

int appCenterDefaultShowCount(int width, int height) {
    return width > height ? 10 : 6;
}

AppCenterGroup appCenterRecentGroup(const QoMenu& menu, int width, int height) {
    const auto limit = std::size_t(appCenterDefaultShowCount(width, height));
    auto tiles = menu.recentMenus;
    // In landscape the limit is 10: 10 entries stay 10, while 11 or 15 become 11.
    if (tiles.size() > limit) tiles.resize(limit + 1);
    return {kAppCenterRecentKind, u"最近使用"_s, std::move(tiles), true};
}

std::vector<AppCenterGroup> appCenterGroups(const QoMenu& menu, int width, int height) {
    std::vector<AppCenterGroup> groups;
    if (!menu.recentMenus.empty()) groups.push_back(appCenterRecentGroup(menu, width, height));
    if (const auto welcome = menu.getShowBadgeAppList(); !welcome.empty())
        groups.push_back({-5, u"欢迎体验"_s, shownOf(welcome), false});
    std::vector<MenuItemRef> top;
    for (const auto& m : menu.menus)
        if (!isFolder(*m)) top.push_back(m);
    if (!top.empty()) groups.push_back({-1, u"顶级分类"_s, shownOf(top), false});
    for (const auto& m : menu.menus)
        if (isFolder(*m)) groups.push_back({0, m->text, shownOf(*m->argChildren), m->text == u"最近使用"_s});
    return groups;
}

// No alpha is added: "255" gives 0x000000FF, and "-1" wraps to 0xFFFFFFFF.
std::uint32_t appCenterBadgeColor(const std::optional<QString>& text) {
    if (!text) return 0xFFFF0000u;
    bool ok = false;
    const QString t = text->trimmed();
    const qlonglong v = t.startsWith(u"0x"_s, Qt::CaseInsensitive) ? t.mid(2).toLongLong(&ok, 16) : t.toLongLong(&ok);
    return ok ? std::uint32_t(v & 0xFFFFFFFF) : 0u;
}
