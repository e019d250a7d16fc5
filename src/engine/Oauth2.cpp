/*
 * Carries an authorisation from the mini-application's request to the account service's answer.
 * oauth makes sure there is a token, opening the sign-in page if needed, asks for consent when the
 * scope calls for it, and then posts for a code. oauthUser and oauthDecrypted are separate posts
 * that give a map or null. All three post through oauthRequestShowing, which puts the loading text
 * around oauthRequest, while an application's information is fetched without that text. The
 * consent sheet is a stateful widget: it starts its fetch in initState, shows the outcome through
 * a future and cancels in dispose.
 */
#include "engine/Oauth2.h"

#include "base/TextForm.h"
#include "engine/AppShell.h"
#include "engine/AppT.h"
#include "engine/LoginPage.h"
#include "engine/TqConfig.h"
#include "engine/VarnInit.h"
#include "engine/VarnSetting.h"
#include "engine/VarnToast.h"
#include "engine/view/Bubble.h"
#include "engine/view/Line.h"
#include "kit/material/Buttons.h"
#include "kit/navigation/BottomSheet.h"
#include "kit/navigation/Navigator.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/FutureBuilder.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Image.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"
#include "norm/TqNorm.h"
#include "platform/HttpClient.h"
#include "platform/Settings.h"

#include <QtCore/QUrl>

#include <limits>

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

const QString kAuthorizingText = u"正在授权"_s;

// A token that is unset and one that is an empty string both count as not signed in.
bool emptyToken(const std::optional<QString>& token) {
    return !token || token->isEmpty();
}

// The getter is a setting that may be unset, which reads as no token. It is called afresh each
// time, so a caller that waited for the user must call again to see a new token.
std::optional<QString> currentToken() {
    const auto& getter = VarnSetting::varnSetting().getAccessToken;
    return getter ? getter() : std::nullopt;
}

// One request through the wrapper on a client of its own, without the wrapper's loading indicator. No method
// means the wrapper's choice: a post when there is data.
QCoro::Task<Value> oauthRequest(QString url, std::optional<QString> method, Value data,
                                std::optional<platform::http::CancelToken> cancel = std::nullopt) {
    auto client = std::make_shared<platform::http::Client>();
    HttpRequestParams params;
    params.type = std::move(method);
    params.data = std::move(data);
    // The parameters hold only a raw pointer to the client. The shared pointer above is a local of
    // this coroutine and keeps the client alive until the awaited request has ended.
    params.client = client.get();
    params.showLoading = false;
    params.cancelToken = std::move(cancel);
    QCoro::Task<Value> sending = TqNorm::httpRequest(std::move(url), std::move(params));
    Value answer = co_await std::move(sending);
    co_return answer;
}

// The same under the loading text, which closes however the request ends.
QCoro::Task<Value> oauthRequestShowing(QString url, Value data) {
    ToastWaitRef loading = VarnToast::loadingShow(kAuthorizingText);
    // The destructor runs on a normal return and when an exception leaves the coroutine, so the
    // loading text cannot stay on the screen after a failure. It is declared after the reference
    // it closes, and so is destroyed before it.
    struct CloseAtEnd {
        ToastWaitRef& loading;
        ~CloseAtEnd() { VarnToast::loadingClose(loading); }
    } closeAtEnd{loading};
    QCoro::Task<Value> sending = oauthRequest(std::move(url), std::nullopt, std::move(data));
    Value answer = co_await std::move(sending);
    co_return answer;
}

// Reduces an answer of any other kind, such as a string or a list, to null, so that callers have a
// single value to test for failure.
Value mapOrNull(Value v) {
    return v.isMap() ? std::move(v) : Value();
}

// Only the platform's own hosts may receive a user's mini-application token.
bool onPlatformHost(const QString& url) {
    const QUrl target(url);
    // A relative address such as "/api/user" has no host and is refused here, before the list is
    // looked at.
    if (!target.isValid() || target.host().isEmpty()) return false;
    const QStringList hosts = platform::settings().platformHosts();
    // One matching entry is enough. With an empty list nothing matches, so every address is
    // refused.
    return std::any_of(hosts.begin(), hosts.end(),
                       [&](const QString& h) { return platform::http::sameOrigin(QUrl(h), target); });
}

// The engine's logo over a plain circle, which stays where the picture cannot be loaded.
kit::WidgetRef engineLogo(double size) {
    using namespace kit;
    return make<ClipOval>(
        {.child = make<Container>(
             {.width = size,
              .height = size,
              .color = Color(0xFF2196F3),
              .child = Image::asset(u"assets/images/varn.png"_s,
                                    {.width = size,
                                     .height = size,
                                     .fit = BoxFit::cover,
                                     .errorBuilder = [](BuildContext&, const QString&) { return SizedBox::shrink(); }},
                                    u"varn"_s)})});
}

// ---- the authorisation sheet

const kit::Color kSheetGrey{0xFF9E9E9E};
const kit::Color kSheetLightGrey{0xFFE0E0E0};

// The logo stands in for the picture in two cases: at once when the address is blank, and through
// the error builder when the picture fails to load. An address of spaces only counts as blank.
kit::WidgetRef identityCircle(const QString& headUrl) {
    using namespace kit;
    constexpr double size = 30;
    if (headUrl.trimmed().isEmpty()) return engineLogo(size);
    return make<ClipOval>(
        {.child = Image::network(
             headUrl,
             {.width = size, .height = size, .fit = BoxFit::cover, .errorBuilder = [](BuildContext&, const QString&) {
                  return engineLogo(size);
              }})});
}

// Draws the sheet's first row from the state of the fetch: a grey placeholder until it is done,
// then the picture and name. A failed fetch also arrives as done, with null in place of the map,
// so the row must manage without any of the fetched fields.
kit::WidgetRef identityRow(const kit::AsyncSnapshot<Value>& snapshot, const AppT& app) {
    using namespace kit;
    if (snapshot.connectionState != ConnectionState::done)
        return make<Row>(
            {.mainAxisSize = MainAxisSize::min,
             .children = {
                 make<Container>({.width = 30,
                                  .height = 30,
                                  .decoration = BoxDecoration{.color = kSheetGrey, .shape = BoxShape::circle}}),
                 make<SizedBox>({.width = 6}),
                 make<Container>({.color = kSheetLightGrey,
                                  .child = make<Text>(
                                      {.data = u"正在更新..."_s, .style = TextStyle{.color = Color(0xFFBDBDBD)}})})}});
    const Value info = snapshot.data.value_or(Value());
    const base::Map* map = info.asMap();
    // Gives an empty string when there is no map, when the key is absent and when its value is not
    // a string. The fallbacks below therefore need to test for blank text only.
    const auto text = [map](const char16_t* key) {
        const Value v = map ? map->value(QStringView(key)) : Value();
        return v.isString() ? v.toString() : QString();
    };
    const QString appName = text(u"app_name");
    // A blank fetched name gives way to the name the application itself carries, and to empty text
    // if it has none either.
    WidgetList children{identityCircle(text(u"head_url")), make<SizedBox>({.width = 6}),
                        make<Text>({.data = appName.trimmed().isEmpty() ? app.appName.value_or(QString()) : appName,
                                    .style = TextStyle{.color = Color(0xFF000000), .fontWeight = FontWeight::bold()}})};
    // appInfo sends no request for an empty id, so such an application shows its own name and the
    // logo, with this note beside them.
    if (app.appId.value_or(QString()).trimmed().isEmpty())
        children.push_back(make<Text>({.data = u" 未绑定appId"_s, .style = TextStyle{.color = kSheetGrey}}));
    return make<Row>({.mainAxisSize = MainAxisSize::min, .children = std::move(children)});
}

kit::WidgetRef privacyButton() {
    using namespace kit;
    // The Builder supplies a context at the button's own place in the tree, and that is the
    // context the bubble is opened with.
    return make<Builder>({.builder = [](BuildContext& context) -> WidgetRef {
        return make<IconButton>(
            {.onPressed =
                 [&context] {
                     Bubble::showArrowBubble(
                         [](const Bubble::CloseFunc&) -> WidgetRef {
                             // The text may be up to 300 wide and wraps beyond that. Its height is
                             // not limited, because the notice is long and is shown whole.
                             return make<ConstrainedBox>(
                                 {.constraints = BoxConstraints(0, 300, 0, kInfinity),
                                  .child = make<Padding>({.padding = EdgeInsets::all(8),
                                                          .child = make<Text>({.data = Oauth2::privacyNotice()})})});
                         },
                         context);
                 },
             .icon = make<Icon>({.icon = IconData::material(0xf0dc), .color = kSheetGrey})});
    }});
}

// Shows the user whose details are about to be shared. The details come straight from the getter,
// without a request; when it is unset or gives no map, the row falls back to a grey square and an
// empty name.
kit::WidgetRef userRow() {
    using namespace kit;
    const auto& getter = VarnSetting::varnSetting().getUserInfo;
    const Value user = getter ? getter() : Value();
    const base::Map* map = user.asMap();
    const Value avatar = map ? map->value(u"avatar_url") : Value();
    const Value nick = map ? map->value(u"nick_name") : Value();
    WidgetRef picture = avatar.isString() && !avatar.toString().isEmpty()
                            ? Image::network(avatar.toString(), {.width = 50, .height = 50, .fit = BoxFit::cover})
                            : make<Container>({.width = 50, .height = 50, .color = kSheetLightGrey});
    return make<Row>(
        {.children = {
             make<ClipRRect>({.borderRadius = BorderRadius::circular(6), .child = picture}),
             make<SizedBox>({.width = 10}),
             make<Column>({.mainAxisSize = MainAxisSize::min,
                           .crossAxisAlignment = CrossAxisAlignment::start,
                           .children = {make<Text>({.data = nick.isNull() ? QString() : base::textForm(nick)}),
                                        make<Text>({.data = u"塔默昵称头像"_s,
                                                    .style = TextStyle{.color = kSheetGrey, .fontSize = 12}})}})}});
}

// One half of the sheet's last row. The Expanded makes the two buttons share the width equally and
// requires a Row or Column as the parent.
kit::WidgetRef choiceButton(const QString& label, bool choice, kit::Color background, kit::Color foreground,
                            kit::BuildContext& context) {
    using namespace kit;
    return make<Expanded>(
        {.child = make<GestureDetector>(
             {.behavior = HitTestBehavior::opaque,
              .onTap =
                  [&context, choice] {
                      // The route closes with a bool as its result, and showAuthorizationSheet
                      // casts the result back to exactly that type. Popping another type would
                      // read there as no choice made.
                      if (auto* navigator = Navigator::maybeOf(context)) navigator->pop(RouteResult(choice));
                  },
              .child = make<Container>(
                  {.height = 44,
                   .alignment = Alignment::center(),
                   .decoration = BoxDecoration{.color = background, .borderRadius = BorderRadius::circular(6)},
                   .child = make<Text>({.data = label, .style = TextStyle{.color = foreground, .fontSize = 16}})})})});
}

// An application's public information: a map, or null for an empty id or a failed request.
QCoro::Task<Value> appInfo(std::optional<QString> appId, std::optional<platform::http::CancelToken> cancel) {
    // Without an id there is nothing to ask for, so the coroutine ends with null before any
    // request is sent.
    if (!appId || appId->isEmpty()) co_return Value();
    // Being signed in is not required here: without a token the request still goes out, with null
    // under "access_token".
    const std::optional<QString> token = currentToken();
    QCoro::Task<Value> fetching = oauthRequest(EngineAccount::accountUrl(u"app"_s), u"get"_s,
                                               Value::map({{u"_appid", *appId},
                                                           {u"access_token", token ? Value(*token) : Value()},
                                                           {u"paginate_type", 4},
                                                           {u"environment", environmentName()}}),
                                               std::move(cancel));
    co_return mapOrNull(co_await std::move(fetching));
}

// Joins the coroutine to the future that the sheet watches. The completer is settled on both
// paths, since a fetch that threw without settling it would leave the row at its placeholder. The
// parameters are taken by value because the coroutine can outlive the call that started it; this
// relies on copies of the completer and of the cancel token acting on the same future and request.
QCoro::Task<void> settleAppInfo(std::optional<QString> appId, base::Completer<Value> completer,
                                platform::http::CancelToken cancel) {
    try {
        QCoro::Task<Value> fetching = appInfo(std::move(appId), std::move(cancel));
        completer.complete(co_await std::move(fetching));
    } catch (...) {
        completer.complete(Value());
    }
}

struct AuthorizationSheetProps {
    kit::KeyRef key{};
    std::shared_ptr<AppT> app;
};

// Fetches the application's information once, when it is first shown.
class AuthorizationSheet : public kit::PropsWidget<kit::StatefulWidget, AuthorizationSheetProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
};

// Holds what belongs to one showing of the sheet: the future its header waits for and the token
// that cancels the fetch. Both are members, so they last across rebuilds until the state goes.
class AuthorizationSheetState : public kit::StateOf<AuthorizationSheet> {
public:
    // The returned task is dropped, not awaited, since initState cannot wait. The result reaches
    // the view only through info_, and that is why settleAppInfo catches every exception itself.
    void initState() override { settleAppInfo(widget().props.app->appId, info_, cancel_); }
    // A sheet closed before its information came gives the request up: its failure is no one's business now.
    void dispose() override { cancel_.cancel(); }

    // May run many times for one sheet. It only reads info_ and starts no request, so a rebuild
    // neither repeats the fetch nor loses its result.
    kit::WidgetRef build(kit::BuildContext& context) override {
        using namespace kit;
        const std::shared_ptr<AppT> app = widget().props.app;
        const auto divider = [] {
            return make<Padding>({.padding = EdgeInsets::symmetric(0, 12),
                                  .child = make<Line>({.length = std::numeric_limits<double>::infinity()})});
        };
        // The builder keeps its own shared pointer to the application, because it runs again after
        // this method has returned, when the fetch ends. The Spacer pushes the privacy button to
        // the far end of the row.
        WidgetRef header = make<Row>(
            {.children = {
                 make<FutureBuilder<Value>>(
                     {.future = info_,
                      .builder = [app](BuildContext&, const AsyncSnapshot<Value>& s) { return identityRow(s, *app); }}),
                 make<SizedBox>({.width = 6}), make<Text>({.data = u"申请"_s}), make<Spacer>({}), privacyButton()}});
        // The container draws the white background and the rounded upper corners itself, as the
        // modal sheet around it is given a transparent background. The safe area leaves out the
        // top, where a sheet at the bottom of the screen meets no system inset.
        return make<Container>(
            {.padding = EdgeInsets::fromLTRB(16, 12, 16, 16),
             .decoration = BoxDecoration{.color = Color(0xFFFFFFFF),
                                         .borderRadius = BorderRadius::vertical(Radius::circular(12))},
             .child = make<SafeArea>(
                 {.top = false,
                  .child = make<Column>(
                      {.mainAxisSize = MainAxisSize::min,
                       .crossAxisAlignment = CrossAxisAlignment::stretch,
                       .children = {header, make<SizedBox>({.height = 8}),
                                    make<Text>({.data = u"获取你的昵称、头像、地区和性别"_s,
                                                .style = TextStyle{.fontSize = 18, .fontWeight = FontWeight::bold()}}),
                                    divider(), userRow(), divider(),
                                    make<Row>({.children = {choiceButton(u"拒绝"_s, false, Color(0xFFEEEEEE),
                                                                         Color(0xFF616161), context),
                                                            make<SizedBox>({.width = 16}),
                                                            choiceButton(u"授权"_s, true, Color(0xFF2196F3),
                                                                         Color(0xFFFFFFFF), context)}})}})})});
    }

private:
    base::Completer<Value> info_;
    platform::http::CancelToken cancel_;
};

// Defined below the state class because make_unique needs the complete type.
std::unique_ptr<kit::State> AuthorizationSheet::createState() const {
    return std::make_unique<AuthorizationSheetState>();
}

} // namespace

// Puts the notice together on each call, with the complaint phone number read from the platform
// settings at that moment. The number is therefore not fixed in the text, and a changed setting
// shows when the bubble is next opened.
QString Oauth2::privacyNotice() {
    const QString quote = u"\""_s;
    return u"你授权后,小程序开发者将获得你塔默绑定的包含昵称、头像、地区及性别等用户信息,为你提供相关服务。小程序开发者收集、存储、处理或使用用户隐私及数据,应当遵守塔默平台“用户注册协议"_s +
           quote + u"及"_s + quote + u"用户隐私协议"_s + quote +
           u"等规定。若你认为开发者未遵守上述规定或存在其他侵害用户隐私或数据的情况,可电联"_s +
           platform::settings().value(QString::fromLatin1(platform::keys::complaintPhone)) + u"进行投诉。"_s;
}

kit::WidgetRef Oauth2::signInPage() {
    return LoginPage();
}

// The context is not used: the sheet gets its own when it is built, and its buttons find their
// navigator from that.
kit::WidgetRef Oauth2::getAuthorizationWidget(kit::BuildContext&, std::shared_ptr<AppT> app) {
    return kit::make<AuthorizationSheet>({.app = std::move(app)});
}

QCoro::Task<std::optional<bool>> Oauth2::showAuthorizationSheet(kit::BuildContext& context, std::shared_ptr<AppT> app) {
    // A tap outside and a downward drag are both turned off, so the two buttons are the sheet's
    // own ways to close, and each of them gives a value. The width stops at 500 on large screens.
    auto shown = kit::showModalBottomSheet(
        context, {.builder = [app](kit::BuildContext& c) { return getAuthorizationWidget(c, app); },
                  .backgroundColor = kit::Color(0x00000000),
                  .isDismissible = false,
                  .enableDrag = false,
                  .maxWidth = 500.0});
    const kit::RouteResult closed = co_await shown;
    // The pointer form of any_cast gives null for an empty result or one of another type, where
    // the reference form would throw.
    const bool* choice = std::any_cast<bool>(&closed);
    co_return choice ? std::optional<bool>(*choice) : std::nullopt;
}

// Each stage must succeed before the next starts, and each early return gives nothing, so a caller
// cannot tell a refusal from a missing token. The order matters: the consent sheet comes after
// signing in, so it shows the details of the user who has just signed in.
QCoro::Task<std::optional<QString>> Oauth2::oauth(std::shared_ptr<AppT> app, QString scope, Value attach) {
    const VarnSetting& setting = VarnSetting::varnSetting();
    // Without a getter a sign-in could not be noticed afterwards, so the page is not opened at
    // all.
    if (!setting.getAccessToken) co_return std::nullopt;
    std::optional<QString> token = currentToken();
    if (emptyToken(token)) {
        kit::NavigatorState* navigator = app->navigatorKey ? app->navigatorKey->currentState() : nullptr;
        if (!navigator) co_return std::nullopt;
        auto closed = navigator->push(CustomMaterialPageRoute([](kit::BuildContext&) { return signInPage(); }));
        // Waits until the sign-in route closes, whatever the reason. The token is then read again,
        // and it alone tells whether the user signed in or just went back.
        co_await closed;
        token = currentToken();
        if (emptyToken(token)) co_return std::nullopt;
    }
    // Only this scope brings up the consent sheet. Any other value goes straight to the request.
    const bool userInfo = scope == u"snsapi_userinfo";
    if (userInfo) {
        if (!VarnSetting::varnSetting().getUserInfo) co_return std::nullopt;
        kit::BuildContext* context = app->navigatorKey ? app->navigatorKey->currentContext() : nullptr;
        if (!context) co_return std::nullopt;
        QCoro::Task<std::optional<bool>> asking = showAuthorizationSheet(*context, app);
        const std::optional<bool> accepted = co_await std::move(asking);
        // A sheet that closed without a choice counts as a refusal. Only an explicit true goes on.
        if (!accepted.value_or(false)) co_return std::nullopt;
    }
    base::Map body;
    body.insert(u"appid"_s, VarnSetting::varnSetting().appid);
    body.insert(u"scope"_s, scope);
    // The attachment is sent only when it is a map with entries. For null, an empty map or a plain
    // string the "attach" key is left out altogether.
    if (const base::Map* extra = attach.asMap(); extra && !extra->isEmpty()) body.insert(u"attach"_s, attach);
    // The token may have changed while the sheet was shown.
    const std::optional<QString> fresh = currentToken();
    body.insert(u"access_token"_s, fresh ? Value(*fresh) : Value());
    body.insert(u"environment"_s, environmentName());
    QCoro::Task<Value> sending = oauthRequestShowing(EngineAccount::accountUrl(u"authorize"_s),
                                                     Value(base::makeRef<base::Map>(std::move(body))));
    const Value answer = co_await std::move(sending);
    const base::Map* map = answer.asMap();
    const Value code = map ? map->value(u"code") : Value();
    // The code must be a string: an answer that is no map, lacks "code" or gives it as a number
    // such as 12 yields nothing.
    co_return code.isString() ? std::optional<QString>(code.toString()) : std::nullopt;
}

// Shares appInfo with the sheet but passes no cancel token, so a caller cannot give up the request
// once it has started.
QCoro::Task<Value> Oauth2::getAppInfo(std::optional<QString> appId) {
    QCoro::Task<Value> fetching = appInfo(std::move(appId), std::nullopt);
    co_return co_await std::move(fetching);
}

QCoro::Task<Value> Oauth2::oauthUser(std::shared_ptr<AppT> app, Value url, Value data, bool raw) {
    if (url.isNull() || data.isNull()) co_return Value();
    const base::Map* given = data.asMap();
    // When not raw, the data must be a map with an "original" entry. This check also ensures that
    // given is not null where the body is built below.
    if (!raw && (!given || !given->contains(u"original"))) co_return Value();
    const QString target = base::textForm(url);
    if (!onPlatformHost(target)) {
        // The query is removed before logging, so parameters carried in the address do not reach
        // the log.
        TqNorm::printLog(u"oauthUser->[refused url]:"_s + QUrl(target).adjusted(QUrl::RemoveQuery).toString(),
                         logColor::red);
        co_return Value();
    }
    Value body;
    if (raw) {
        // A raw map is copied into a new one, so the request does not work on the caller's own map
        // object. Raw data of another kind is sent as it came.
        body = given ? Value(base::makeRef<base::Map>(*given)) : data;
    } else {
        const base::Map* original = given->value(u"original").asMap();
        base::Map built;
        built.insert(u"appid"_s, app->appId ? Value(*app->appId) : Value());
        // The token comes from the caller's data, not from the current setting. If the data lacks
        // it, null is sent.
        built.insert(u"access_token"_s, given->value(u"access_token"));
        // The check above proves only that "original" is present, not that it is a map, so a value
        // of another kind gives null here.
        built.insert(u"tessmarid"_s, original ? original->value(u"tessmarid") : Value());
        const std::optional<QString> organizationKey = TqConfig::organizationKey();
        const std::optional<std::int64_t> organizationUserId = TqConfig::organizationUserId();
        // The field's name is itself a setting: with the key "shop" and the user id 7, the body
        // gets "shop_id" with 7. Both settings must be present, otherwise the field is left out.
        if (organizationKey && organizationUserId) built.insert(*organizationKey + u"_id"_s, *organizationUserId);
        built.insert(u"environment"_s, environmentName());
        body = Value(base::makeRef<base::Map>(std::move(built)));
    }
    QCoro::Task<Value> sending = oauthRequestShowing(target, std::move(body));
    co_return mapOrNull(co_await std::move(sending));
}

QCoro::Task<Value> Oauth2::oauthDecrypted(Value appId, Value code) {
    // Only null stops the request. An empty string is not null and is sent on as given.
    if (appId.isNull() || code.isNull()) co_return Value();
    QCoro::Task<Value> sending =
        oauthRequestShowing(EngineAccount::accountUrl(u"decrypted_data"_s),
                            Value::map({{u"appid", appId}, {u"code", code}, {u"environment", environmentName()}}));
    co_return mapOrNull(co_await std::move(sending));
}
