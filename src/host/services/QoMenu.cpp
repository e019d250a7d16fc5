/*
 * Builds the menu from the permission groups of the signed-in user and opens the entries chosen
 * from it. Each build starts from empty lists, makes the entries synchronously, then waits for the
 * stored history and matches it by id against the entries just made. Choosing an entry moves it to
 * the front of the recent list, saves that list on the account host and opens the web or varn
 * application behind it. Listeners are told of changes, either all of them or one group.
 * Coroutines that outlast a wait check that the menu still lives, and a build also checks that no
 * newer one has begun.
 */
#include "host/services/QoMenu.h"

#include "base/Json.h"
#include "component/staticConst/IconKeyCodec.h"
#include "engine/AppShell.h"
#include "engine/AppT.h"
#include "engine/HostWidgetT.h"
#include "engine/PageT.h"
#include "engine/RunTimeLib.h"
#include "engine/TqConfig.h"
#include "engine/VarnInit.h"
#include "engine/VarnToast.h"
#include "host/HostEnv.h"
#include "host/qoapplication/QoApp.h"
#include "host/services/Manage.h"
#include "host/services/QoHttp.h"
#include "host/services/QoUser.h"
#include "host/services/QoVarn.h"
#include "host/widgets/AppCenterTipsAnimation.h"
#include "kit/navigation/Navigator.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"
#include "norm/TqNorm.h"
#include "platform/Box.h"
#include "platform/Settings.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr char32_t kBrokenImage = 0xe3ad;

// The stored history lives on the account host, not on the API host, so loading and saving both
// have to use these three values to reach the same record.
QoHttpOptions accountHostOptions() {
    return {.host = platform::settings().accountHost(devMode() == 1), .router = u"tessmar"_s, .version = u"v1"_s};
}

// Milliseconds since the epoch of a date-time text as the platform writes it; nothing when it does not parse.
std::optional<std::int64_t> menuDateMillis(const QString& text) {
    for (const auto format : {Qt::ISODateWithMs, Qt::ISODate}) {
        const QDateTime t = QDateTime::fromString(text, format);
        if (t.isValid()) return t.toMSecsSinceEpoch();
    }
    // The plain form with a blank between date and time is tried last, after both ISO forms. A
    // text that names no zone is read as local time.
    const QDateTime t = QDateTime::fromString(text, u"yyyy-MM-dd HH:mm:ss"_s);
    if (t.isValid()) return t.toMSecsSinceEpoch();
    return std::nullopt;
}

// Once what an entry opened has closed, the home shows again: its pages hear their return event, so that what they
// show of the recent entries follows them without asking for them again and again.
QCoro::Task<void> pageReturned(std::shared_ptr<Component> page) {
    // The shared pointer keeps the page alive until its event has run, even if the application
    // drops it meanwhile.
    const QString event = u"onPageReturn"_s;
    (void)co_await page->run(event);
}

// Does nothing when the home application has gone; the menu finds it only through a weak pointer.
// The pages' events run independently, so none waits for another.
void homeShownAgain() {
    auto* varn = ServiceLocator::find<QoVarn>();
    const std::shared_ptr<AppT> app = varn ? varn->homeApp.lock() : nullptr;
    if (!app) return;
    for (PageT* page : app->pages())
        TqNorm::spawn(pageReturned(page->shared_from_this()));
}

// Calls a function of the home application's scripts; a missing function is an error of the message.
QCoro::Task<void> callHomeFunction(std::shared_ptr<AppT> app, QString name, base::Value argument) {
    // Runs detached from the message that asked for it, so these errors do not reach the script
    // that sent it.
    if (!app->runTimeLib) throw std::runtime_error("the home application has no scripts");
    auto function = app->runTimeLib->function(name);
    if (!function) throw std::runtime_error("no function " + name.toStdString());
    // Kept as a named local so that the argument stays in the coroutine's frame while the script
    // function runs.
    const base::Value leading[] = {std::move(argument)};
    const ScriptArgs args = scriptArgs(leading);
    (void)co_await function->invoke(args, nullptr);
}

} // namespace

// Only the registered menu follows: one that was replaced keeps still until it goes.
QoMenu::QoMenu()
    : signedInToken_(QoUser::addSignedInListener([this](const base::Value& userMap) {
        if (ServiceLocator::find<QoMenu>() == this) initMenu(userMap);
    })) {}

// The listener holds a bare pointer to this menu, so it must be taken out before the menu goes, or
// the next sign-in would call into freed memory.
QoMenu::~QoMenu() {
    QoUser::removeSignedInListener(signedInToken_);
}

QoMenu& QoMenu::it() {
    return ServiceLocator::get<QoMenu>();
}

// Answers the token stored with the entry, to be kept for removeListener. A listener added without
// a group hears general updates only, not those of a group.
int QoMenu::addListener(Listener listener, std::optional<EMenuBuild> group) {
    listeners_.push_back({nextToken_, group, std::move(listener)});
    return nextToken_++;
}

void QoMenu::removeListener(int token) {
    std::erase_if(listeners_, [token](const ListenerEntry& e) { return e.token == token; });
}

void QoMenu::notify(std::optional<EMenuBuild> group) {
    // A general update reaches every listener; a group's update only the listeners of that group.
    // A listener may remove itself while rebuilding.
    const auto copy = listeners_;
    for (const auto& e : copy)
        if (!group || e.group == group) e.fn();
}

void QoMenu::initMenu(const base::Value& userMap) {
    TqNorm::spawn(initMenuAsync(userMap));
}

// Missing ids become 0 and missing names an empty text. The entry is also registered in menuMap,
// which is how stored history ids find it later; badges are worked out only where asked for.
MenuItemRef QoMenu::itemOf(const PermissionInfo& info, std::int64_t parentId, bool withBadge) {
    MMenuItemArgs args{.id = info.id.value_or(0),
                       .parentId = parentId,
                       .uri = info.pageUri,
                       .iconKey = info.headUrl,
                       .type = info.typeId};
    if (withBadge) {
        args.badgeShow = canShowBadge(info);
        args.badgeKey = info.badgeKey;
        if (info.badge) {
            args.badgeTitle = info.badge->value;
            args.badgeColor = info.badge->color;
        }
    }
    return MMenuItem::make(menuMap, info.name.value_or(QString()), std::move(args));
}

QCoro::Task<void> QoMenu::initMenuAsync(base::Value userMap) {
    // Both are taken before the wait. If a second sign-in starts a build while the first waits,
    // the counter goes from 1 to 2, and the first finds its 1 outdated and stops without touching
    // the newer lists.
    const std::weak_ptr<int> alive = lifetime_;
    const int generation = ++buildGeneration_;
    permissions.clear();
    menus.clear();
    menuMap.clear();
    recentMenus.clear();
    // Listeners let go of the former entries here. They hear again only at the end, once the
    // history has been matched.
    notify();
    if (auto* list = userMap.get(u"permission_role").get(u"permission_group").asList())
        for (const auto& element : *list)
            if (element.isMap()) permissions.push_back(PermissionInfo::fromJson(element));
    for (const auto& info : permissions) {
        // Only entries whose parent is exactly 0 stand at the top; one without a parent id is left
        // out.
        if (info.parentId != std::optional<std::int64_t>(0)) continue;
        const bool group = info.typeId == std::optional<std::int64_t>(1);
        if (!group && !info.hasPageUri()) {
            TqNorm::print(QString::fromLatin1(kName) + u"异常菜单"_s + info.toString());
            continue;
        }
        auto item = itemOf(info, 0, false);
        if (group) {
            item->argChildren.emplace();
            buildChildren(*item, item->id);
            // A group with nothing to show is not listed, though its entry stays in menuMap.
            if (item->argChildren->empty()) continue;
        }
        menus.push_back(item);
    }
    // A load that fails answers an empty record instead of throwing, so the finished menu is still
    // announced, just without recent entries.
    MUserHistory history = co_await getUserHistory();
    if (alive.expired() || generation != buildGeneration_) co_return;
    userHistory = std::move(history);
    // Drops what the present role no longer has. A text that is no number converts to 0, which is
    // refused by the first test.
    const auto known = [this](std::int64_t id) { return id != 0 && menuMap.contains(id); };
    userHistory.userHistory.removeIf([&](const QString& t) { return !known(t.toLongLong()); });
    std::erase_if(userHistory.userHistoryId, [&](std::int64_t id) { return !known(id); });
    for (auto id : userHistory.userHistoryId) {
        // The ids were filtered above, so the lookup cannot add an empty entry to the map.
        // Repeated ids count once at their first place: 5, 7, 5 gives 5, 7.
        const auto& item = menuMap[id];
        if (std::find(recentMenus.begin(), recentMenus.end(), item) == recentMenus.end()) recentMenus.push_back(item);
    }
    notify();
}

// Fills argChildren, which the caller must have created beforehand. Entries of type 3 or without a
// page address are left out, with everything below them; children of type 1 are filled in turn by
// the same search.
void QoMenu::buildChildren(MMenuItem& parent, std::int64_t id) {
    for (const auto& info : permissions) {
        if (info.parentId != std::optional<std::int64_t>(id)) continue;
        if (info.typeId == std::optional<std::int64_t>(3) || !info.hasPageUri()) continue;
        auto child = itemOf(info, id, true);
        parent.argChildren->push_back(child);
        if (child->type == 1) {
            child->argChildren.emplace();
            buildChildren(*child, child->id);
        }
    }
}

// The key joins manage type, user and entry, as in "1-42-7", or "1-null-7" without a user id. A
// badge seen by one user thus stays new for the next. Reading and writing must share this form.
QString QoMenu::seenBadgeKey(std::int64_t entryId) const {
    const auto userId = TqConfig::organizationUserId();
    return QString::number(kManageType().index()) + u'-' + (userId ? QString::number(*userId) : u"null"_s) + u'-' +
           QString::number(entryId);
}

// Stores the badge's key rather than a plain mark, so a new key on the same entry counts as unseen
// again. With the cache closed the badge is hidden only until the menu is rebuilt.
void QoMenu::markBadgeSeen(MMenuItem& item) {
    if (!item.badgeShow.value_or(false) || !item.badgeKey || item.badgeKey->isEmpty()) return;
    if (const auto& box = EngineStatics::appCache; box && box->isOpen())
        (void)box->put(seenBadgeKey(item.id), *item.badgeKey);
    item.badgeShow = false;
}

bool QoMenu::canShowBadge(const PermissionInfo& info) const {
    if (!info.badgeEndTime) return false;
    // A badge without an id is treated like id 1, and neither is shown.
    if (!info.badge || info.badge->id.value_or(1) == 1) return false;
    const auto end = menuDateMillis(*info.badgeEndTime);
    // An end time that cannot be read hides the badge, as does one that has been reached.
    if (!end || QDateTime::currentMSecsSinceEpoch() >= *end) return false;
    const auto& box = EngineStatics::appCache;
    const base::Value seen = box && box->isOpen() ? box->get(seenBadgeKey(info.id.value_or(0))) : base::Value();
    // Shown while the stored key differs from the present one: "b1" stored and "b2" sent shows it,
    // "b2" stored hides it. With the cache closed nothing counts as seen, and an entry without a
    // key compares as null.
    return !(seen == (info.badgeKey ? base::Value(*info.badgeKey) : base::Value()));
}

// Looks at the direct children of the top entries only; badges deeper down are not collected. The
// order is that of the menu.
std::vector<MenuItemRef> QoMenu::getShowBadgeAppList() const {
    std::vector<MenuItemRef> out;
    for (const auto& top : menus)
        if (top->argChildren)
            for (const auto& child : *top->argChildren)
                if (child->badgeShow.value_or(false)) out.push_back(child);
    return out;
}

// Searches the same single level and takes the first match. Nothing is answered for a top entry or
// one nested deeper.
std::optional<kit::IconData> QoMenu::appIdGetAppIconData(std::int64_t id) const {
    for (const auto& top : menus)
        if (top->argChildren)
            for (const auto& child : *top->argChildren)
                if (child->id == id) return iconOf(*child);
    return std::nullopt;
}

kit::IconData QoMenu::iconOf(const MMenuItem& item) const {
    const auto code = item.iconCode(iconCodes);
    return code ? kit::IconData{char32_t(*code), u"tqicons"_s, {}, false} : kit::IconData::material(kBrokenImage);
}

base::Value QoMenu::iconValueOf(const MMenuItem& item) const {
    return IconValue::make(iconOf(item));
}

// The user service is looked up at each call, so a user registered later is noticed; without one
// the answer is false.
MenuUserAccess MenuUserAccess::fromAccount() {
    return {.isTrusteeship = [] {
        const QoUser* account = ServiceLocator::find<QoUser>();
        return account && account->isTrusteeship();
    }};
}

// Takes the part after the question mark and turns percent codes back into characters, so
// "a=1&b=x%20y" gives a as "1" and b as "x y". All values are texts.
base::Value QoMenu::queryArguments(const QString& query) {
    base::Value out = base::Value::map();
    const QUrlQuery q(query);
    for (const auto& [key, value] : q.queryItems(QUrl::FullyDecoded))
        out.asMap()->insert(key, value);
    return out;
}

// Records the entry first and opens it afterwards, so the recent list is up to date while the
// application is open. The coroutine ends only after what it opened has closed.
QCoro::Task<void> QoMenu::menuSelect(MenuItemRef item) {
    if (!item) co_return;
    // Entries with an id below 1 still open but are not recorded, as the saved history holds
    // positive ids only.
    bool skip = item->id < 1;
    const bool trust = trusteeship();
    if (!recentMenus.empty() && !trust) {
        // An entry already in front needs neither saving nor an update. Any other is taken out
        // before it is put in front: from A, B, C, choosing C gives C, A, B.
        skip = skip || recentMenus.front() == item;
        if (!skip) std::erase(recentMenus, item);
    }
    if (!skip && !trust) {
        recentMenus.insert(recentMenus.begin(), item);
        TqNorm::spawn(updateUserConfig(&userHistory, recentMenus));
        // A size of 1 means the list was empty before, so all listeners are told; otherwise only
        // the history group needs to rebuild.
        notify(recentMenus.size() == 1 ? std::nullopt : std::optional(EMenuBuild::history));
    }
    // Display entries stop here, but they may already have been recorded above.
    if (!item->openable) {
        TqNorm::print(item->text + u"->onSelect"_s);
        co_return;
    }
    const QString uri = item->uri.value_or(QString());
    if (uri.isEmpty()) co_return;
    // Web links go on whole, with their query. For the others the query is cut off at the first
    // question mark and passed as arguments. Where a replacement opener is set, it is used instead
    // of the service.
    if (uri.startsWith(u"qoapp://"_s)) {
        if (openWebApp)
            co_await openWebApp(uri);
        else
            co_await QoApp::openApp(uri);
        homeShownAgain();
        co_return;
    }
    std::optional<base::Value> arguments;
    QString address = uri;
    if (const auto q = uri.indexOf(u'?'); q >= 0) {
        address = uri.left(q);
        arguments = queryArguments(uri.mid(q + 1));
    }
    if (openVarnApp)
        co_await openVarnApp(address, arguments);
    else
        co_await QoVarn::it().openApp(address, std::nullopt, arguments);
    homeShownAgain();
}

// The empty list is saved through the same path as any other, so a record already on the account
// host is updated, not removed. The general update reaches listeners of every group.
void QoMenu::clearMenuHistory() {
    recentMenus.clear();
    TqNorm::spawn(updateUserConfig(&userHistory, recentMenus));
    notify();
}

// Unlike menuSelect, this records nothing in the recent list and sends the home pages no return
// event. Only the varn scheme goes to the shell; any other address is handed to the
// web-application container.
QCoro::Task<void> QoMenu::openFromUrl(QString url) {
    const QUrl parsed(url);
    TqNorm::print(QString::fromLatin1(kName) + u"openApp"_s + parsed.toString());
    if (parsed.scheme() == u"varn"_s) {
        if (openShellLink)
            co_await openShellLink(url);
        else
            co_await AppShell::appShellPushOpenApp(url);
    } else if (openWebApp) {
        co_await openWebApp(url);
    } else {
        co_await QoApp::openApp(url);
    }
}

// Answers an empty record whenever no history can be had. A reply that is not a map does so
// quietly; an exception, such as a stored text that is no JSON map, also shows a toast.
QCoro::Task<MUserHistory> QoMenu::getUserHistory() {
    try {
        QoHttpGetOptions options;
        const auto account = accountHostOptions();
        options.host = account.host;
        options.router = account.router;
        options.version = account.version;
        options.background = true;
        const QString path = u"app_storage"_s;
        const base::Value query = kManageQueryParams();
        const base::Value answer = co_await QoHttp::it().get(path, query, options);
        if (!answer.isMap()) co_return MUserHistory();
        const base::Value value = answer.get(u"app_storage_value");
        MUserHistory h;
        if (value.isString() && !value.toString().isEmpty()) {
            const auto decoded = base::jsonDecodeTry(value.toString());
            if (!decoded.success || !decoded.data.isMap()) throw std::runtime_error("app_storage_value is no JSON map");
            h = MUserHistory::fromJson(decoded.data);
        }
        const base::Value id = answer.get(u"id");
        // Taken even when the stored text is empty, so that the next save updates this record
        // instead of making another.
        h.id = id.isInt() ? std::optional(id.toInt()) : std::nullopt;
        co_return h;
    } catch (const std::exception&) {
        VarnToast::showText(u"获取用户历史信息失败"_s, VarnToast::kRed);
    }
    co_return MUserHistory();
}

// The recent list comes by value because the menu may change it while the request is under way.
// The history comes by pointer, as the id of a new record has to be written back; it points into
// the menu and must not be used once that has gone.
QCoro::Task<void> QoMenu::updateUserConfig(MUserHistory* history, std::vector<MenuItemRef> recent) {
    const std::weak_ptr<int> alive = lifetime_;
    ++savesInFlight_;
    try {
        history->userHistoryId.clear();
        // The ids are written anew from the list, in its order, before the body is encoded;
        // entries without a positive id are left out.
        for (const auto& item : recent)
            if (item->id > 0) history->userHistoryId.push_back(item->id);
        base::Value body = kManageQueryParams();
        // The history travels as JSON text inside one field of the body, which is why loading has
        // to decode it a second time.
        body.asMap()->insert(u"app_storage_value"_s, base::jsonEncode(history->toJson()));
        if (!history->id || *history->id < 1) {
            const QString path = u"app_storage"_s;
            QoHttpOptions account = accountHostOptions();
            account.background = true;
            const base::Value answer = co_await QoHttp::it().post(path, body, account);
            // Leaves before the new id is written and before the counter is reached, since both
            // belong to a menu that no longer exists.
            if (alive.expired()) co_return;
            // Later saves update the record made here instead of making one per save.
            if (const base::Value id = answer.get(u"id"); id.isInt() && id.toInt() > 0) history->id = id.toInt();
        } else {
            const QString path = u"app_storage"_s;
            const base::Value id(*history->id);
            QoHttpOptions account = accountHostOptions();
            account.background = true;
            (void)co_await QoHttp::it().put(path, id, body, false, account);
        }
    } catch (const std::exception& e) {
        // A failed save is only logged: the list in memory stays as the person left it, and the
        // next save sends it whole.
        TqNorm::print(u"updateUserConfig "_s + QString::fromUtf8(e.what()));
    }
    if (!alive.expired()) --savesInFlight_;
}

void QoMenu::registerVarnCallback(VarnTable& table) {
    table[u"wm_exit"_s] = [](base::Value m) -> QCoro::Task<base::Value> {
        auto* navigator =
            AppShell::appShellRootNavigatorKey ? AppShell::appShellRootNavigatorKey->currentState() : nullptr;
        if (navigator) navigator->pop(kit::RouteResult(m.get(u"data")));
        co_return base::Value();
    };
    // Types 0 and 1 are tested alike, by exact match against the page address or the name of any
    // permission, including those the menu does not list. Any other type answers false.
    table[u"wm_permission_request"_s] = [this](base::Value m) -> QCoro::Task<base::Value> {
        const base::Value type = m.get(u"permission_type");
        if (!type.isInt() || (type.toInt() != 0 && type.toInt() != 1)) co_return false;
        const QString key = m.get(u"permission_key").toString();
        for (const auto& p : permissions)
            if ((p.pageUri && *p.pageUri == key) || (p.name && *p.name == key)) co_return true;
        co_return false;
    };
    table[u"wm_user_history"_s] = [this](base::Value m) -> QCoro::Task<base::Value> {
        base::Value out = base::Value::list();
        // Asking for the user menu gives an empty list. Otherwise up to count entries are given,
        // 10 when no number is sent, newest first.
        if (m.get(u"user_menu").toBool(false)) co_return out;
        const std::int64_t count = m.get(u"count").toInt(10);
        for (const auto& item : recentMenus) {
            if (out.asList()->size() >= count) break;
            if (item->id < 0) continue;
            // Each record carries the entry itself under "menu"; a script hands that object back
            // to wm_open_app_from_item to open it.
            out.asList()->append(base::Value::map({{u"id"_s, item->id},
                                                   {u"text"_s, item->text},
                                                   {u"icon"_s, iconValueOf(*item)},
                                                   {u"menu"_s, base::Value(base::makeRef<MenuItemObject>(item))}}));
        }
        co_return out;
    };
    table[u"wm_shell_tab_jump"_s] = [](base::Value m) -> QCoro::Task<base::Value> {
        const base::Value title = m.get(u"title");
        // The jump runs from a timer, so the message is answered first. The home application is
        // looked up when the timer fires, and nothing happens if it has closed by then.
        QTimer::singleShot(1, [title] {
            if (auto app = QoVarn::it().homeApp.lock()) TqNorm::spawn(callHomeFunction(app, u"切换导航"_s, title));
        });
        co_return base::Value();
    };
    table[u"wm_open_app_from_item"_s] = [this](base::Value m) -> QCoro::Task<base::Value> {
        // Anything but an entry object is ignored. For an entry, the answer comes only after the
        // application it opened has closed.
        if (auto* object = m.get(u"menu").asObject<MenuItemObject>()) co_await menuSelect(object->item);
        co_return base::Value();
    };
    table[u"wm_app_center_get_item_widget"_s] = [this](base::Value) -> QCoro::Task<base::Value> {
        co_return WidgetHandle::wrap(tipsAnimationView());
    };
    table[u"wm_app_center_play_animation"_s] = [](base::Value) -> QCoro::Task<base::Value> {
        // The animation is reached through a global key; without a mounted view the message has no
        // effect.
        if (auto* state = kAppCenterTipsAnimationState()->currentState()) state->playAnimation();
        co_return base::Value();
    };
}

// Shows at most five entries with an unseen badge, each as its icon above its name; with none the
// animation gets an empty list.
kit::WidgetRef QoMenu::tipsAnimationView() const {
    using namespace kit;
    constexpr std::size_t kShown = 5;
    WidgetList children;
    for (const auto& item : getShowBadgeAppList()) {
        if (children.size() == kShown) break;
        children.push_back(make<Center>(
            {.child =
                 make<Column>({.mainAxisSize = MainAxisSize::min,
                               .children = {make<Icon>({.icon = iconOf(*item)}),
                                            make<Text>({.data = item->text, .style = TextStyle{.fontSize = 12}})}})}));
    }
    return std::make_shared<AppCenterTipsAnimation>(std::move(children));
}
