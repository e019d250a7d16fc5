#pragma once
// The menu service: the host's menu from the permission groups of the signed-in role, the recently used entries
// kept on the account host, badges and their seen markers, opening an entry, and the menu host messages.
#include "host/services/IService.h"
#include "host/services/MenuRecords.h"
#include "kit/widgets/Icon.h"

#include <functional>
#include <map>
#include <optional>

// An entry handed to scripts (the recent entries of "wm_user_history"), to be given back to open it.
class MenuItemObject : public base::HostObject {
public:
    explicit MenuItemObject(MenuItemRef i)
        : item(std::move(i)) {}
    QString typeName() const override { return QStringLiteral("MMenuItem"); }
    MenuItemRef item;
};

// What the menu needs of the signed-in user; by default the account service's answer.
struct MenuUserAccess {
    std::function<bool()> isTrusteeship;
    static MenuUserAccess fromAccount();
};

class QoMenu : public IService, public VarnMixin {
public:
    static constexpr const char* kName = "QoMenu";
    static QoMenu& it();

    // The menu is built again after each sign-in.
    QoMenu();
    ~QoMenu() override;
    QoMenu(const QoMenu&) = delete;
    QoMenu& operator=(const QoMenu&) = delete;

    // Rebuilds the menu from the organisation user's answer, then loads the recent entries.
    void initMenu(const base::Value& userMap);
    QCoro::Task<void> initMenuAsync(base::Value userMap);
    QCoro::Task<void> menuSelect(MenuItemRef item);
    bool canShowBadge(const PermissionInfo& info) const;
    std::vector<MenuItemRef> getShowBadgeAppList() const;
    std::optional<kit::IconData> appIdGetAppIconData(std::int64_t id) const;
    // The entry's glyph of the menu icon font, or the broken-image icon.
    kit::IconData iconOf(const MMenuItem& item) const;
    // The same as a script value.
    base::Value iconValueOf(const MMenuItem& item) const;
    void clearMenuHistory();
    QCoro::Task<void> openFromUrl(QString url);
    // The box key of an entry's seen-badge marker, and marking its badge as seen.
    QString seenBadgeKey(std::int64_t entryId) const;
    void markBadgeSeen(MMenuItem& item);
    // "a=1&b=2" as a map of texts; percent-escapes decoded.
    static base::Value queryArguments(const QString& query);

    void registerVarnCallback(VarnTable& table) override;
    // The tips animation of the first five entries with a badge, each its icon above its text.
    kit::WidgetRef tipsAnimationView() const;
    // Saves of the recent entries started and not yet answered.
    int savesInFlight() const { return savesInFlight_; }

    // Listeners rebuild on a change: a general update reaches all of them, a group's update only those registered
    // for that group.
    using Listener = std::function<void()>;
    int addListener(Listener listener, std::optional<EMenuBuild> group = std::nullopt);
    void removeListener(int token);
    void notify(std::optional<EMenuBuild> group = std::nullopt);
    std::size_t listenerCount() const { return listeners_.size(); }
    // Expires with the service: a holder of a listener checks it before removing from a replaced service.
    std::weak_ptr<int> lifetime() const { return lifetime_; }

    // Icon name to code point of the "tqicons" font.
    std::map<QString, std::int64_t> iconCodes;
    std::vector<PermissionInfo> permissions;
    std::vector<MenuItemRef> menus;
    MenuItemMap menuMap;
    std::vector<MenuItemRef> recentMenus;
    MUserHistory userHistory;
    MenuUserAccess user = MenuUserAccess::fromAccount();

    // How entries open; replaceable so that views and tests can watch.
    std::function<QCoro::Task<void>(QString uri, std::optional<base::Value> arguments)> openVarnApp;
    std::function<QCoro::Task<void>(QString link)> openWebApp;
    std::function<QCoro::Task<void>(QString link)> openShellLink;

private:
    void buildChildren(MMenuItem& parent, std::int64_t id);
    MenuItemRef itemOf(const PermissionInfo& info, std::int64_t parentId, bool withBadge);
    QCoro::Task<MUserHistory> getUserHistory();
    QCoro::Task<void> updateUserConfig(MUserHistory* history, std::vector<MenuItemRef> recent);
    bool trusteeship() const { return user.isTrusteeship && user.isTrusteeship(); }

    struct ListenerEntry {
        int token;
        std::optional<EMenuBuild> group;
        Listener fn;
    };
    std::vector<ListenerEntry> listeners_;
    int nextToken_ = 1;
    int signedInToken_ = 0;
    int savesInFlight_ = 0;
    // Requests outlive the service when it is replaced; they look here before touching it again.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
    // Which build of the menu is current: a history answer for an older sign-in is dropped.
    int buildGeneration_ = 0;
};
