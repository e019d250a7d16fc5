/*
 * Signs the host's user in and out, and keeps the answers both in the engine's box and in the
 * service's fields. login takes the stored sign-in and guide answers, or asks the two routes for
 * them, and loginUser then trades them for the organisation user, whose token is stored before the
 * listeners hear of it. logout drops the organisation and the application tokens and waits for the
 * re-sign-in page; switching identity and leaving a mode both go through it once the user has
 * confirmed. The message handlers at the end give varn applications access to these flows and to
 * the kept state.
 */
#include "host/services/QoUser.h"

#include "base/Json.h"
#include "engine/AppShell.h"
#include "engine/TqConfig.h"
#include "engine/VarnInit.h"
#include "engine/VarnToast.h"
#include "host/HostEnv.h"
#include "host/services/QoHttp.h"
#include "host/services/QoStorage.h"
#include "norm/TqNorm.h"
#include "platform/Box.h"
#include "platform/Settings.h"

#include <QtCore/QCryptographicHash>

using namespace Qt::Literals::StringLiterals;

namespace {

// A function-local static, so the list is built at its first use, even if a listener is added
// while other static objects are still being set up.
std::vector<std::pair<int, QoUser::SignedInListener>>& signedInListeners() {
    static std::vector<std::pair<int, QoUser::SignedInListener>> listeners;
    return listeners;
}

QString md5Hex(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Can be null, so each user of it in this file tests the pointer first: reads then count as absent
// and writes are dropped.
platform::Box* box() {
    return EngineStatics::appCache.get();
}

// The stored JSON text under `key`, decoded; null when absent or not a map.
base::Value readEntry(const QString& key) {
    platform::Box* b = box();
    if (!b) return {};
    const base::Value text = b->get(key);
    if (!text.isString()) return {};
    // Text that does not decode counts as absent too, so login asks the user again instead of
    // failing on a damaged entry.
    const auto parsed = base::jsonDecodeTry(text.toString());
    return parsed.success && parsed.data.isMap() ? parsed.data : base::Value();
}

// The organisation user as varn applications get it: the platform account's "secret" stays in the client.
base::Value withoutAccountSecret(const base::Value& user) {
    const base::Map* fields = user.asMap();
    // Without fields there is nothing to hide; before the first sign-in the answer is an empty
    // map, which passes through the loop as an empty copy.
    if (!fields) return user;
    // New maps, so the kept answer is not changed.
    base::Value out = base::Value::map();
    for (const auto& e : fields->entries()) {
        // Only this nested map is filtered: {token: t, tessmar: {id: 7, secret: s}} becomes
        // {token: t, tessmar: {id: 7}}. The outer token is kept.
        if (e.key.toString() == u"tessmar"_s && e.value.isMap()) {
            base::Value account = base::Value::map();
            for (const auto& a : e.value.asMap()->entries())
                if (a.key.toString() != u"secret"_s) account.asMap()->insert(a.key, a.value);
            out.asMap()->insert(e.key, account);
        } else {
            out.asMap()->insert(e.key, e.value);
        }
    }
    return out;
}

// A missing box or a refused write is not reported: the running sign-in goes on with the values in
// memory.
void writeEntry(const QString& key, const base::Value& value) {
    if (platform::Box* b = box()) (void)b->put(key, base::jsonEncode(value));
}

void removeEntry(const QString& key) {
    if (platform::Box* b = box()) (void)b->remove(key);
}

// The pointer form of any_cast gives null instead of throwing, so a page closed without a result,
// or with one of another type, reads as a null value. The callers take that as a cancelled step.
base::Value userRouteValue(const kit::RouteResult& result) {
    const auto* v = std::any_cast<base::Value>(&result);
    return v ? *v : base::Value();
}

QString setting(const char* key) {
    return platform::settings().value(QString::fromLatin1(key));
}

} // namespace

// Tokens count up from 1 and are not handed out twice, so removing with an old token cannot hit a
// listener added later.
int QoUser::addSignedInListener(SignedInListener listener) {
    static int nextToken = 1;
    signedInListeners().emplace_back(nextToken, std::move(listener));
    return nextToken++;
}

// An unknown token matches nothing, so a second removal with the same token has no effect.
void QoUser::removeSignedInListener(int token) {
    std::erase_if(signedInListeners(), [token](const auto& entry) { return entry.first == token; });
}

QoUser& QoUser::it() {
    return ServiceLocator::get<QoUser>();
}

QString QoUser::tqInfoKey() {
    return md5Hex(u"admin_tq_info"_s);
}

QString QoUser::guideInfoKey() {
    return md5Hex(u"admin_guide_info"_s);
}

TQUserInfo QoUser::emptyUserInfo() {
    PermissionRole role;
    role.set(u"permission_role_attribute_id", base::Value(0));
    TQUserInfo user;
    user.set(u"permission_role", role.toJson());
    return user;
}

// The mark is read from the sign-in information, where login puts it for loginType 3. Null
// information, as before the first sign-in, is in neither mode.
bool QoUser::isExperience() const {
    return info.isMap() && info.get(u"snsapi") == base::Value(u"snsapi_experience"_s);
}

// The counterpart for loginType 4 and 5, which login marks alike.
bool QoUser::isTrusteeship() const {
    return info.isMap() && info.get(u"snsapi") == base::Value(u"snsapi_trusteeship"_s);
}

// The two stored entries decide how much is asked. With both present no page opens; with only the
// sign-in entry the welcome page opens; without it both pages follow each other. A cancelled
// welcome page leaves the sign-in entry in place, so the next call resumes there.
QCoro::Task<bool> QoUser::login(bool expired) {
    TqNorm::print(u"QoUser loginIn"_s);
    if (expired) {
        // Must be asked before the removal below: the notice is for a user whose sign-in was
        // stored, not for one who has none.
        if (box() && box()->contains(tqInfoKey()))
            VarnToast::showText(u"你的登录信息已过期，请重新登录。"_s, VarnToast::kRed);
        // With the entry gone the next read gives null, which is what leads to the sign-in page.
        removeEntry(tqInfoKey());
    }
    info = readEntry(tqInfoKey());
    if (info.isNull()) {
        // The guide answer belongs to the previous sign-in, so a new one has to choose its
        // organisation again.
        removeEntry(guideInfoKey());
        token.clear();
        const QString loginRoute = u"/login"_s;
        const base::Value none;
        const base::Value signedIn = userRouteValue(co_await AppShell::appShellGoTo(loginRoute, none, false));
        if (!signedIn.isMap()) co_return false;
        info = signedIn;
        writeEntry(tqInfoKey(), info);
    }
    base::Value guide = readEntry(guideInfoKey());
    if (guide.isNull()) {
        const QString welcomeRoute = u"/welcome"_s;
        const base::Value none;
        guide = userRouteValue(co_await AppShell::appShellGoTo(welcomeRoute, none, false));
        if (!guide.isMap()) co_return false;
        writeEntry(guideInfoKey(), guide);
    }
    const base::Value loginType = guide.get(u"loginType");
    // A missing or non-integer loginType becomes -1 and is refused below. 0 to 2 go on with the
    // sign-in information as it is, 3 to 5 replace it by the information inside the guide answer,
    // and 6 or more is refused like -1.
    const std::int64_t type = loginType.isInt() ? loginType.toInt() : -1;
    if (type >= 3 && type <= 5) {
        base::Value modeInfo = guide.get(u"info");
        // The mark needs a map to go into, so an empty one stands in when the guide answer brings
        // none.
        if (!modeInfo.isMap()) modeInfo = base::Value::map();
        modeInfo.asMap()->insert(u"snsapi"_s, type == 3 ? u"snsapi_experience"_s : u"snsapi_trusteeship"_s);
        info = modeInfo;
        // Stored in place of the user's own sign-in, so the mode survives a restart: isExperience
        // and isTrusteeship find the mark again after the next read.
        writeEntry(tqInfoKey(), info);
    } else if (type < 0 || type > 5) {
        VarnToast::showText(u"暂不支持该方式登录"_s, VarnToast::kRed);
        co_return false;
    }
    const base::Value organization = guide.get(u"organization");
    const bool ok = co_await loginUser(info, organization);
    if (ok) {
        // Stored only after loginUser has succeeded, so a failed sign-in does not overwrite the
        // stored token, and before the listeners run, so they already find the new one.
        QoStorage::it().setString(u"token"_s, token);
        // A listener may remove itself while it follows.
        const auto listeners = signedInListeners();
        for (const auto& [listenerToken, listener] : listeners)
            listener(userMap);
    }
    co_return ok;
}

// The parameters are taken by value because the coroutine suspends at its requests, and a
// reference could outlive the caller's object. The organisation is set before the first request
// and stays set when a later step fails.
QCoro::Task<bool> QoUser::loginUser(base::Value signIn, base::Value organization) {
    const base::Map* org = organization.asMap();
    if (!org || org->isEmpty()) {
        TqNorm::printLog(u"QoUser: the guide answer names no organisation"_s, logColor::red);
        co_return false;
    }
    // Only the first entry counts. For {"shop_12": 34} the organisation key becomes "shop", the
    // part before the first underscore, and the organisation user id 34. A value that is not an
    // integer clears the id, and organization_id is then sent as null.
    const auto& first = org->entries().front();
    const QString orgKey = first.key.toString();
    (void)TqConfig::setOrganizationKey(orgKey.section(u'_', 0, 0));
    (void)TqConfig::setOrganizationUserId(first.value.isInt() ? std::optional(first.value.toInt()) : std::nullopt);
    const auto userId = TqConfig::organizationUserId();
    const base::Value body = base::Value::map({{u"access_token"_s, signIn.get(u"access_token")},
                                               {u"tessmarid"_s, signIn.get(u"id")},
                                               {u"appid"_s, setting(platform::keys::hostAppId)},
                                               {u"organization_type_id"_s, kManageType().index()},
                                               {u"organization_id"_s, userId ? base::Value(*userId) : base::Value()}});
    const QoHttpOptions account{
        .host = platform::settings().accountHost(devMode() == 1), .router = u"organization"_s, .version = u"v1"_s};
    const QString path = u"user"_s;
    const base::Value answer = co_await QoHttp::it().post(path, body, account);
    if (!answer.isMap()) co_return false;
    try {
        // A record that cannot be read throws before the assignment, so userInfo, userMap and
        // token all keep their earlier values on this path.
        userInfo = TQUserInfo::fromJson(answer);
    } catch (const RecordError& e) {
        TqNorm::printLog(u"QoUser: unreadable organisation user: "_s + QString::fromStdString(e.what()), logColor::red);
        VarnToast::showText(u"登录失败：平台返回的用户信息有误"_s, VarnToast::kRed);
        co_return false;
    }
    userMap = answer;
    token = userInfo.textOf(u"token").value_or(QString());
    if (kManageType().key == u"admin"_s) {
        // Emptied before the request, so stores of an earlier user do not remain when the request
        // brings no list.
        stores = base::Value::list();
        const base::Value query =
            base::Value::map({{u"appid"_s, setting(platform::keys::overviewAppId)}, {u"token"_s, token}});
        const QoHttpGetOptions merchant{.host = platform::settings().merchantHost(devMode() == 1),
                                        .paginateType = EPaginateType::all,
                                        .router = u"apps_overview"_s,
                                        .version = u"v1"_s};
        const QString path = u"store"_s;
        const base::Value list = co_await QoHttp::it().get(path, query, merchant);
        // Entries with id 0 are left out: ids 0, 5 and 9 give the stores 5 and 9. An answer that
        // is not a list leaves the stores empty and does not fail the sign-in.
        if (const base::List* entries = list.asList())
            for (const base::Value& e : *entries)
                if (!(e.get(u"id") == base::Value(0))) stores.asList()->append(e);
    }
    co_return true;
}

// The flags choose which stored answers go, and so where the next login starts: with neither
// removed it opens no page, with only the guide answer removed it opens the welcome page, and with
// the sign-in removed it opens both.
QCoro::Task<void> QoUser::logout(bool outTqInfo, bool outGuideInfo) {
    TqNorm::print(u"QoUser loginOut"_s);
    loggingOut = true;
    // Application tokens belong to the user who is leaving.
    oauthTokens.clear();
    (void)TqConfig::setOrganizationKey(std::nullopt);
    (void)TqConfig::setOrganizationUserId(std::nullopt);
    if (outTqInfo) removeEntry(tqInfoKey());
    if (outGuideInfo) removeEntry(guideInfoKey());
    base::Completer<void> done;
    auto arguments = base::Value::map({{u"forcedReLogin"_s, outTqInfo}});
    arguments.asMap()->insert(u"completer"_s, base::Value(base::makeRef<CompleterObject>(done)));
    // Spawned, not awaited, because `done` ends the wait and not the route's own result. The
    // arguments go in as a parameter since a coroutine keeps its parameters in its frame, while
    // captures would die with the temporary lambda. They are moved because a copy left here would
    // keep the completer's object alive while this frame waits for it.
    TqNorm::spawn([](base::Value args) -> QCoro::Task<void> {
        const QString reLogin = u"/reLogin"_s;
        co_await AppShell::appShellGoTo(reLogin, std::move(args), true);
    }(std::move(arguments)));
    // Only the page holds the completer's object: when it goes without answering, the object completes `done`.
    co_await done;
    loggingOut = false;
}

// Three requests build on each other: the first gives a code, the second turns it into an access
// token and the original id, and the third asks the application's own route for its token. A step
// without a usable answer ends in null and caches nothing, so the next call starts again from the
// first.
QCoro::Task<base::Value> QoUser::_fuOauth(QString appid, base::Value router, base::Value version) {
    if (const auto cached = oauthTokens.constFind(appid); cached != oauthTokens.constEnd()) co_return *cached;
    const QoHttpOptions oauth{.router = u"oauth"_s};
    base::Value scope = base::Value::map({{u"scope"_s, u"snsapi_base"_s}});
    const QString authorizePath = u"authorize"_s;
    const base::Value code = co_await QoHttp::it().post(authorizePath, std::move(scope), oauth);
    if (!code.isMap()) co_return base::Value();
    // The empty token keeps the user's own token off these requests.
    base::Value decrypt =
        base::Value::map({{u"appid"_s, appid}, {u"code"_s, code.get(u"code")}, {u"token"_s, QString()}});
    const QString decryptPath = u"decrypted_data"_s;
    const base::Value grant = co_await QoHttp::it().post(decryptPath, std::move(decrypt), oauth);
    if (!grant.isMap() || !grant.asMap()->contains(u"original"_s)) co_return base::Value();
    // The caller's router and version apply to this last request only; when they are not text, the
    // defaults of the options stay.
    QoHttpOptions app;
    if (router.isString()) app.router = router.toString();
    if (version.isString()) app.version = version.toString();
    base::Value ask = base::Value::map({{u"appid"_s, appid},
                                        {u"access_token"_s, grant.get(u"access_token")},
                                        {u"tessmarid"_s, grant.get(u"original").get(u"tessmarid")},
                                        {u"token"_s, QString()}});
    const QString userPath = u"user"_s;
    const base::Value user = co_await QoHttp::it().post(userPath, std::move(ask), app);
    if (!user.isMap() || !user.asMap()->contains(u"token"_s)) co_return base::Value();
    const base::Value appToken = user.get(u"token");
    // The cache holds text, so a token of another kind is passed on but asked for again next time.
    if (appToken.isString()) oauthTokens.insert(appid, appToken.toString());
    co_return appToken;
}

QCoro::Task<void> QoUser::switchIdentity() {
    base::Value back = base::Value::map({{u"allowBack"_s, true}});
    const QString welcomeRoute = u"/welcome"_s;
    const base::Value guide = userRouteValue(co_await AppShell::appShellGoTo(welcomeRoute, std::move(back), false));
    // Left without a choice: the stored guide answer and the running session stay as they were.
    if (!guide.isMap()) co_return;
    // Written before the sign-out, which removes neither entry, so the following login finds the
    // kept sign-in together with the new organisation and needs no page.
    writeEntry(guideInfoKey(), guide);
    co_await logout(false, false);
}

QCoro::Task<void> QoUser::personalCenterExit() {
    const QString mode = isExperience() ? u"体验"_s : isTrusteeship() ? u"托管"_s : u"登录"_s;
    QStringList labels{u"取消"_s, u"退出"_s};
    const QString question = u"确定要退出"_s + mode + u"吗？"_s;
    const QString pressed = co_await TqNorm::showDialog(question, std::move(labels));
    // The dialog answers with the pressed label, so this text must stay equal to the one in the
    // list above; any other answer leaves the session alone.
    if (pressed != u"退出"_s) co_return;
    if (!isExperience() && !isTrusteeship()) {
        co_await logout(true, true);
        co_return;
    }
    // The hook may be unset, so it is tested before the call; without a hook or a token, null is
    // sent.
    const std::optional<QString> access =
        VarnSetting::varnSetting().getAccessToken ? VarnSetting::varnSetting().getAccessToken() : std::nullopt;
    HttpRequestParams params;
    params.type = u"POST"_s;
    params.data = base::Value::map({{u"access_token"_s, access ? base::Value(*access) : base::Value()},
                                    {u"appid"_s, setting(platform::keys::hostAppId)},
                                    {u"environment"_s, platformName()}});
    const QString url = platform::settings().accountHost(devMode() == 1) + u"/oauth/v1/return_snsapi"_s;
    const base::Value own = co_await TqNorm::httpRequest(url, std::move(params));
    if (!own.isMap()) {
        VarnToast::showText(u"退出体验或托管模式失败,将强制重新登录。"_s, VarnToast::kRed);
        co_await logout(true, true);
        co_return;
    }
    // The answer takes the place of the mode's information, in memory and in the box, so the user
    // goes on with it without signing in again.
    info = own;
    writeEntry(tqInfoKey(), info);
    // The guide answer has to go: its loginType of 3 to 5 would put the next login straight back
    // into the mode. The sign-in just written stays, so only the welcome page is asked.
    co_await logout(false, true);
}

// The handlers capture this object, so it must live as long as the table can call them. The names
// are in lower case because QoVarn lowers a message's name before the lookup.
void QoUser::registerVarnCallback(VarnTable& table) {
    // Drops the token from memory and from storage but opens no page and keeps both stored
    // answers; wm_logout below runs the whole sign-out.
    table[u"wm_login_out"_s] = [this](base::Value) -> QCoro::Task<base::Value> {
        token.clear();
        QoStorage::it().removeKey();
        co_return base::Value();
    };
    table[u"wm_logout"_s] = [this](base::Value) -> QCoro::Task<base::Value> {
        co_await logout();
        co_return base::Value();
    };
    // Clears the token in memory only; the stored one stays, unlike in wm_login_out.
    table[u"wm_delete_token"_s] = [this](base::Value) -> QCoro::Task<base::Value> {
        token.clear();
        co_return QString();
    };
    // A copy: the task's promise moves from a non-const lvalue handed to co_return, which would empty `info`.
    table[u"wm_tq_info"_s] = [this](base::Value) -> QCoro::Task<base::Value> { co_return base::Value(info); };
    table[u"wm_switch_identity"_s] = [this](base::Value) -> QCoro::Task<base::Value> {
        co_await switchIdentity();
        co_return base::Value();
    };
    table[u"wm_is_experience"_s] = [this](base::Value) -> QCoro::Task<base::Value> { co_return isExperience(); };
    table[u"wm_is_trusteeship"_s] = [this](base::Value) -> QCoro::Task<base::Value> { co_return isTrusteeship(); };
    table[u"wm_user_info"_s] = [this](base::Value) -> QCoro::Task<base::Value> {
        co_return withoutAccountSecret(userMap);
    };
    table[u"wm_user_info_change"_s] = [this](base::Value message) -> QCoro::Task<base::Value> {
        // Unreadable data throws here before userInfo changes, and QoVarn's varnCallback turns the
        // exception into a tip and a null answer.
        userInfo = TQUserInfo::fromJson(message.get(u"data"));
        co_return withoutAccountSecret(userInfo.toJson());
    };
    table[u"wm_change_organization"_s] = [](base::Value) -> QCoro::Task<base::Value> {
        QStringList known{u"知道了"_s};
        const QString notice =
            u"若您看到这个提示，请告知下塔默客服。\n\n切换组织这块由原先的返回商家ID，现在需要返回商家类型及ID的map，这里需要处理。"_s;
        co_return co_await TqNorm::showDialog(notice, std::move(known));
    };
    table[u"wm_oauth"_s] = [this](base::Value message) -> QCoro::Task<base::Value> {
        const QString appid = message.get(u"appid").toString();
        const base::Value router = message.get(u"router");
        const base::Value version = message.get(u"version");
        co_return co_await _fuOauth(appid, router, version);
    };
    table[u"wm_personal_center_exit"_s] = [this](base::Value) -> QCoro::Task<base::Value> {
        co_await personalCenterExit();
        co_return base::Value();
    };
}
