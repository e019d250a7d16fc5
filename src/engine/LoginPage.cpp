/*
 * Signs a user in by phone, keeps temporary storage credentials for that sign-in, and draws the
 * sign-in page and sign-up box. The page and the box check input, then run coroutines that call
 * EngineAccount, whose login goes straight on to getOSSToken, because the credentials need the
 * access token in the sign-in record. The record in EngineStatics::loginInfo and the credentials
 * in one function-local static are shared by the whole process. UI coroutines may finish after
 * their page or box has gone, so they reach it through shared flags and replaceable callbacks.
 */
#include "engine/LoginPage.h"

#include "base/Clock.h"
#include "base/TextForm.h"
#include "engine/VarnInit.h"
#include "engine/VarnToast.h"
#include "kit/focus/Focus.h"
#include "kit/material/Buttons.h"
#include "kit/material/Dialogs.h"
#include "kit/material/Scaffold.h"
#include "kit/material/TextField.h"
#include "kit/navigation/Navigator.h"
#include "kit/scroll/ScrollView.h"
#include "kit/text/TextEditing.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Image.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"
#include "norm/AliCloudOSS.h"
#include "norm/NoteSync.h"
#include "norm/TqNorm.h"
#include "platform/HttpClient.h"
#include "platform/Settings.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

// The wait before another code may be asked for, counted in the 1-second ticks of Countdown.
constexpr int kCountdownSeconds = 60;

void accountRedTip(const QString& text) {
    VarnToast::showText(text, VarnToast::kRed);
}

QString settingText(const char* key) {
    return platform::settings().value(QString::fromLatin1(key));
}

// requestTqIsUat is a callback that may be unset, so it is tested before it is called; unset
// counts as not being the test environment.
QString stsUrl() {
    const auto& s = platform::settings();
    const bool test = EngineStatics::requestTqIsUat && EngineStatics::requestTqIsUat();
    return s.accountHost(test) + u"/sts/"_s + settingText(platform::keys::accountVersion) + u"/assume_role"_s;
}

// Does not return, so the need functions below can go on after the check as if it had passed.
[[noreturn]] void typeError(const Value& v, const char* type) {
    throw std::runtime_error(("type '" + v.typeName().toStdString() + "' is not a subtype of type '" + type + "'"));
}

// The reference leads into the map's own data. getOSSToken therefore keeps the whole answer in a
// local for as long as it reads the nested maps.
const base::Map& needMap(const Value& v) {
    const base::Map* map = v.asMap();
    if (!map) typeError(v, "Map<dynamic, dynamic>");
    return *map;
}

// Null is not a string and throws as well, so an optional field must be tested for null before it
// comes here.
QString needText(const Value& v) {
    if (!v.isString()) typeError(v, "String");
    return v.toString();
}

// A yes-or-no answer of the channel: nothing counts as no.
bool needBool(const Value& v) {
    if (v.isNull()) return false;
    if (!v.isBool()) typeError(v, "bool");
    return v.toBool();
}

// Both fields are empty until getOSSToken first succeeds, and it then fills them together.
struct TemporaryCredentials {
    std::optional<AliCloudOSS> oss;
    std::optional<QString> prefix;
};

// Built on first use and kept until the process ends; getOSSToken writes it, temporaryOss and
// temporaryPrefix read it.
TemporaryCredentials& temporaryCredentials() {
    static TemporaryCredentials credentials;
    return credentials;
}

// Takes the message by value, so the map pointer into it stays valid while the request is awaited.
// The client is owned by this coroutine because the params hold only a raw pointer to it. A
// message that is not a map leads to an empty path and null data.
QCoro::Task<void> serveChannelRequest(std::int64_t id, Value message) {
    const base::Map* map = message.asMap();
    auto client = std::make_shared<platform::http::Client>();
    HttpRequestParams params;
    params.type = u"post"_s;
    params.data = map ? map->value(u"data") : Value();
    params.client = client.get();
    params.showLoading = false;
    Value answer;
    try {
        QCoro::Task<Value> sending = TqNorm::httpRequest(map ? map->value(u"path").toString() : QString(), params);
        answer = co_await std::move(sending);
    } catch (const std::exception& e) {
        // The exception stops here and the answer stays null, so the id is still answered after a
        // failed request and its asker is not left waiting.
        TqNorm::printLog(Value(QString::fromUtf8(e.what())), logColor::red);
    }
    NoteSync::answer(id, std::move(answer));
}

// The timer callback drops this task, so no caller could receive an exception; it has to be logged
// here.
QCoro::Task<void> refreshCredentialsLater() {
    try {
        QCoro::Task<bool> renewing = EngineAccount::getOSSToken();
        co_await std::move(renewing);
    } catch (const std::exception& e) {
        TqNorm::printLog(Value(QString::fromUtf8(e.what())), logColor::red);
    }
}

} // namespace

// The task is dropped: a QCoro task starts at once and runs on without its handle. The coroutine
// holds its own copy of the message, so the caller's reference may end when this returns.
void EngineAccount::serveChannel(std::int64_t id, const Value& message) {
    serveChannelRequest(id, message);
}

// For the operation "code" the result is the account host, then "/oauth/", the configured version
// and "/code". An unset requestTqIsUat selects the host that is not for tests.
QString EngineAccount::accountUrl(const QString& operation) {
    const auto& s = platform::settings();
    const bool test = EngineStatics::requestTqIsUat && EngineStatics::requestTqIsUat();
    return s.accountHost(test) + u"/oauth/"_s + s.value(QString::fromLatin1(platform::keys::accountVersion)) + u'/' +
           operation;
}

// Eleven digits, the first of them 1: "12345678901" passes, "1234567890" is one digit short.
bool EngineAccount::validMobile(const QString& mobile) {
    static const QRegularExpression pattern(u"^1\\d{10}$"_s);
    return pattern.match(mobile).hasMatch();
}

// Works on text because leading zeros count: "0420" is a full code, "420" is not.
bool EngineAccount::validCode(const QString& code) {
    static const QRegularExpression pattern(u"^\\d{4}$"_s);
    return pattern.match(code).hasMatch();
}

// The length must be 8 to 15, and each lookahead refuses a text made of one kind alone. "12345678"
// and "abcdefgh" fail, while "abcd1234" passes. Upper and lower case are separate kinds, so
// "Abcdefgh" passes too.
bool EngineAccount::validSignUpPassword(const QString& password) {
    static const QRegularExpression pattern(u"^(?![0-9]+$)(?![a-z]+$)(?![A-Z]+$)(?!([^(0-9a-zA-Z)])+$).{8,15}$"_s);
    return pattern.match(password).hasMatch();
}

// Checks the phone first and stops at the first failure, so one tip shows at a time. A password is
// only tested for being non-empty, not against the sign-up rule. True means that both the sign-in
// and the credential request worked.
QCoro::Task<bool> EngineAccount::login(QString mobile, QString secret, bool isCode) {
    if (!validMobile(mobile)) {
        accountRedTip(u"请输入正确的手机号码"_s);
        co_return false;
    }
    if (secret.isEmpty()) {
        accountRedTip(u"请输入正确的密码"_s);
        co_return false;
    }
    if (isCode && !validCode(secret)) {
        accountRedTip(u"请输入正确的验证码"_s);
        co_return false;
    }
    // The mode decides two entries that must agree: a code sign-in sends "mobile_code" with the
    // key "code", a password sign-in "mobile_pass" with the key "password".
    base::Map body;
    body.insert(u"appid"_s, settingText(platform::keys::engineAppId));
    body.insert(u"oauth_type"_s, isCode ? u"mobile_code"_s : u"mobile_pass"_s);
    body.insert(u"mobile"_s, mobile);
    body.insert(isCode ? u"code"_s : u"password"_s, secret);
    body.insert(u"environment"_s, environmentName());
    QCoro::Task<Value> sending =
        NoteSync::httpRequest(accountUrl(u"oauth"_s), Value(base::makeRef<base::Map>(std::move(body))));
    const Value answer = co_await std::move(sending);
    if (answer.isNull()) co_return false;
    // Called only for its exception: an answer that is not a map throws before the earlier sign-in
    // record is replaced.
    needMap(answer);
    EngineStatics::loginInfo = answer;
    // The record must be stored before this call, which reads the access token from it. If the
    // credentials fail, login returns false but the new record stays.
    QCoro::Task<bool> credentials = getOSSToken();
    co_return co_await std::move(credentials);
}

// Needs the record that login stores; without it the result is false and nothing is sent. A
// renewal reads the record again, so it uses the token of the latest sign-in.
QCoro::Task<bool> EngineAccount::getOSSToken() {
    const base::Map* info = EngineStatics::loginInfo.asMap();
    if (!info) co_return false;
    QCoro::Task<Value> sending =
        NoteSync::httpRequest(stsUrl(), Value::map({{u"assume_role_type_id", 2},
                                                    {u"appid", settingText(platform::keys::engineAccountAppId)},
                                                    {u"access_token", info->value(u"access_token")},
                                                    {u"prefix", u""},
                                                    {u"environment", environmentName()}}));
    const Value answer = co_await std::move(sending);
    if (answer.isNull()) co_return false;
    const base::Map& map = needMap(answer);
    const QString endpoint = needText(map.value(u"response"));
    const base::Map& credentials = needMap(map.value(u"credentials"));
    const QString keyId = needText(credentials.value(u"AccessKeyId"));
    const QString keySecret = needText(credentials.value(u"AccessKeySecret"));
    const Value token = credentials.value(u"SecurityToken");
    // The security token is the one credential that may be missing; null becomes nullopt, but
    // another type still throws.
    const std::optional<QString> securityToken = token.isNull() ? std::nullopt : std::optional(needText(token));
    const QString expiration = needText(credentials.value(u"Expiration"));
    const QString prefix = needText(map.value(u"prefix"));
    // All texts are read before anything is stored, so an answer with a missing or mistyped field
    // throws and leaves the former credentials untouched.
    TemporaryCredentials& stored = temporaryCredentials();
    stored.oss.emplace(endpoint, keyId, keySecret, securityToken);
    stored.prefix = prefix;
    TqNorm::printLog(Value(prefix));
    // The date is only checked for its form; the renewal time does not depend on it. A bad date
    // throws after the new credentials are stored and before a renewal is set up.
    if (!QDateTime::fromString(expiration, Qt::ISODateWithMs).isValid())
        throw std::runtime_error("FormatException: Invalid date format\n" + expiration.toStdString());
    // One shot of 1800 seconds, which is 30 minutes. The renewal calls getOSSToken again, and its
    // success arms the next shot.
    base::currentClock().singleShot(std::chrono::seconds(1800), [] { refreshCredentialsLater(); });
    co_return true;
}

QCoro::Task<bool> EngineAccount::sendCode(QString mobile) {
    QCoro::Task<Value> sending = NoteSync::httpRequest(
        accountUrl(u"code"_s),
        Value::map({{u"appid", settingText(platform::keys::engineAccountAppId)}, {u"mobile", mobile}}));
    // A null answer counts as not sent, while another type that is not a bool throws to the
    // caller.
    co_return needBool(co_await std::move(sending));
}

// The checks follow the order of the box's fields, and the first failure shows its tip and ends
// the call before a request is made. Strength is tested before the two passwords are compared, so
// a weak pair gets the strength tip.
QCoro::Task<bool> EngineAccount::signUp(QString mobile, QString password, QString confirmation, QString code) {
    const auto refuse = [](const QString& tip) {
        accountRedTip(tip);
        return false;
    };
    if (!validMobile(mobile)) co_return refuse(u"请输入正确的手机号码"_s);
    if (!validSignUpPassword(password))
        co_return refuse(u"密码位数为8-15位，且必须由数字和字母或字符其中2种组成，请检查"_s);
    if (confirmation != password) co_return refuse(u"2次输入的密码并不一致"_s);
    if (!validCode(code)) co_return refuse(u"请输入正确的验证码"_s);
    QCoro::Task<Value> sending = NoteSync::httpRequest(
        accountUrl(u"signup"_s), Value::map({{u"appid", settingText(platform::keys::engineAccountAppId)},
                                             {u"signup_type", u"mobile_code"},
                                             {u"mobile", mobile},
                                             {u"password", password},
                                             {u"code", code}}));
    const bool done = needBool(co_await std::move(sending));
    if (done) VarnToast::showText(u"恭喜创造者身份注册成功，你可以立即登录"_s);
    co_return done;
}

// Points into the shared optional. The next successful getOSSToken destroys that object and builds
// a new one in its place, so ask again for each use and do not keep the pointer across a wait.
const AliCloudOSS* EngineAccount::temporaryOss() {
    const auto& oss = temporaryCredentials().oss;
    return oss ? &*oss : nullptr;
}

std::optional<QString> EngineAccount::temporaryPrefix() {
    return temporaryCredentials().prefix;
}

QCoro::Task<std::optional<bool>> showModalBox(kit::BuildContext& context, kit::WidgetRef content,
                                              std::vector<ModalBoxAction> actions) {
    using namespace kit;
    // The builder runs after this call has set it up and may run again, so it holds its own copies
    // of the content and the actions.
    auto shown = showDialog(
        context, {.builder = [content, actions](BuildContext& dialogContext) -> WidgetRef {
            // Looks up the navigator from the dialog's context when pressed, and does nothing if
            // there is none. The popped true is the value read back below.
            const auto close = [&dialogContext] {
                if (auto* navigator = Navigator::maybeOf(dialogContext)) navigator->pop(RouteResult(true));
            };
            const TextStyle bold{.fontWeight = FontWeight::bold()};
            WidgetList buttons;
            // An action receives `close` and decides when to call it. The sign-up action does so
            // only after a successful registration, so a refused form stays open with its input.
            for (const ModalBoxAction& action : actions)
                buttons.push_back(make<TextButton>({.onPressed = [action, close] { action.call(close); },
                                                    .child = make<Text>({.data = action.title, .style = bold})}));
            buttons.push_back(
                make<TextButton>({.onPressed = close, .child = make<Text>({.data = u"关闭"_s, .style = bold})}));
            return make<AlertDialog>(
                {.title = make<Text>(
                     {.data = u"注册新用户"_s, .style = TextStyle{.fontSize = 30, .fontWeight = FontWeight::bold()}}),
                 .content = content,
                 .actions = std::move(buttons),
                 .scrollable = true});
        }});
    const RouteResult closed = co_await shown;
    // The pointer form of any_cast gives null for an empty result instead of throwing, which turns
    // a tap outside the box into nullopt.
    const bool* result = std::any_cast<bool>(&closed);
    co_return result ? std::optional<bool>(*result) : std::nullopt;
}

namespace {

// A code button's countdown: running while the timer is active, the seconds left from its ticks.
struct Countdown {
    // A handle that was never started is not active, so a new countdown offers sending at once.
    base::TimerHandle timer;
    bool running() const { return timer.isActive(); }
    QString label() const {
        // At tick 15 the label shows 60 - 15 = 45 seconds left.
        return running() ? QString::number(kCountdownSeconds - timer.tick()) + u"秒后重发"_s : u"立即发送"_s;
    }
    // Starts the 1-second ticks; `refresh` runs on each while its owner is shown.
    void start(std::function<void()> refresh) {
        timer = base::currentClock().periodic(std::chrono::seconds(1), [refresh](const base::TimerHandle& handle) {
            // Cancelled before the refresh, so the rebuild at tick 60 already finds the timer
            // inactive and the label offers sending again.
            if (handle.tick() >= kCountdownSeconds) handle.cancel();
            refresh();
        });
    }
};

// Holds the countdown by shared pointer, since the page or box that asked may close before the
// answer comes. A refused or failed request starts no countdown, so the user can try again at
// once.
QCoro::Task<void> sendCodeFor(QString mobile, std::shared_ptr<Countdown> countdown, std::function<void()> refresh) {
    try {
        QCoro::Task<bool> sending = EngineAccount::sendCode(std::move(mobile));
        if (co_await std::move(sending)) {
            countdown->start(refresh);
            // The first tick comes a second later; this refresh shows the full 60 seconds right
            // away.
            refresh();
        }
    } catch (const std::exception& e) {
        TqNorm::printLog(Value(QString::fromUtf8(e.what())), logColor::red);
    }
}

// Builds the text fields of both the page and the sign-up box. The empty counter text hides the
// length counter, though maxLength still limits the input. `number` only picks the keyboard; the
// digits are checked by the EngineAccount validators. The sign-up box passes no focus node.
kit::WidgetRef accountField(std::shared_ptr<kit::TextEditingController> controller,
                            std::shared_ptr<kit::FocusNode> focus, const QString& label, const QString& hint,
                            char32_t icon, int maxLength, kit::WidgetRef suffix = {}, bool obscure = false,
                            bool number = false, std::function<void(const QString&)> onChanged = {},
                            std::function<void(const QString&)> onSubmitted = {}) {
    using namespace kit;
    return make<TextField>(
        {.controller = std::move(controller),
         .decoration = InputDecoration{.labelText = label,
                                       .hintText = hint,
                                       .counterText = QString(),
                                       .prefixIcon = make<Icon>({.icon = IconData::material(icon)}),
                                       .suffixIcon = std::move(suffix)},
         .editable = EditableText::Props{.focusNode = std::move(focus),
                                         .obscureText = obscure,
                                         .onChanged = std::move(onChanged),
                                         .onSubmitted = std::move(onSubmitted),
                                         .keyboardType = number ? TextInputType::number() : TextInputType::text()},
         .maxLength = maxLength});
}

constexpr char32_t kPersonIcon = 0xe7fd;
constexpr char32_t kLockIcon = 0xe897;
constexpr char32_t kPhoneIcon = 0xe0cd;
constexpr char32_t kVisibilityIcon = 0xe8f4;
constexpr char32_t kVisibilityOffIcon = 0xe8f5;
constexpr char32_t kClearIcon = 0xe14c;

// The sign-up box's own state: its fields, the eye buttons and the code countdown.
struct SignUpForm {
    // The controllers live in the form and not in the builder, so the typed text survives each
    // rebuild of the box.
    std::shared_ptr<kit::TextEditingController> phone = std::make_shared<kit::TextEditingController>();
    std::shared_ptr<kit::TextEditingController> password = std::make_shared<kit::TextEditingController>();
    std::shared_ptr<kit::TextEditingController> confirmation = std::make_shared<kit::TextEditingController>();
    std::shared_ptr<kit::TextEditingController> code = std::make_shared<kit::TextEditingController>();
    bool showPassword = false;
    bool showConfirmation = false;
    std::shared_ptr<Countdown> countdown = std::make_shared<Countdown>();
    // Does nothing until the box is first built, so it can be called at any time without a test.
    // openSignUp puts a no-op back when the box closes.
    std::function<void()> refresh = [] {};
};

// The builder runs again on each setState and takes its whole look from the form: the eye icons,
// the clear button and the countdown label.
kit::WidgetRef signUpContent(const std::shared_ptr<SignUpForm>& form) {
    using namespace kit;
    return make<StatefulBuilder>({.builder = [form](BuildContext&, const StateSetter& setState) -> WidgetRef {
        // Stored anew by each build, so that a code answer or a countdown tick, which come from
        // outside the builder, can redraw the box.
        form->refresh = [setState] { setState({}); };
        // Typing must rebuild the box because the clear button is present only while the phone
        // field has text.
        const auto changed = [setState](const QString&) { setState({}); };
        const auto eye = [setState](bool& shown) {
            // A pointer to the form's flag: capturing the bool itself would flip a copy. The form
            // outlives the button because the builder and openSignUp both hold it.
            bool* flag = &shown;
            return make<IconButton>(
                {.onPressed = [setState, flag] { setState([flag] { *flag = !*flag; }); },
                 .icon = make<Icon>({.icon = IconData::material(shown ? kVisibilityIcon : kVisibilityOffIcon)})});
        };
        WidgetRef clear;
        if (!form->phone->text().isEmpty())
            clear = make<IconButton>({.onPressed = [form, setState] { setState([form] { form->phone->clear(); }); },
                                      .icon = make<Icon>({.icon = IconData::material(kClearIcon)})});
        WidgetRef sendButton =
            make<TextButton>({.onPressed =
                                  [form] {
                                      if (form->countdown->running()) return;
                                      const QString mobile = form->phone->text();
                                      if (!EngineAccount::validMobile(mobile)) {
                                          accountRedTip(u"请输入正确的手机号码"_s);
                                          return;
                                      }
                                      // The lambda looks up form->refresh at each call instead of
                                      // copying it now. After the box closes, later ticks
                                      // therefore reach the no-op and not a stale setState.
                                      sendCodeFor(mobile, form->countdown, [form] { form->refresh(); });
                                  },
                              .child = make<Text>({.data = form->countdown->label()})});
        return make<Container>(
            {.width = 300,
             .color = Color(0xFFFFFFFF),
             .child = make<Column>(
                 {.mainAxisSize = MainAxisSize::min,
                  .children = {accountField(form->phone, {}, u"手机"_s, u"请输入手机号"_s, kPersonIcon, 11, clear,
                                            false, true, changed),
                               accountField(form->password, {}, u"密码"_s, u"请输入密码"_s, kLockIcon, 15,
                                            eye(form->showPassword), !form->showPassword, false, changed),
                               accountField(form->confirmation, {}, u"确认密码"_s, u"请再次输入密码"_s, kLockIcon, 15,
                                            eye(form->showConfirmation), !form->showConfirmation, false, changed),
                               accountField(form->code, {}, u"验证码"_s, u"请输入验证码"_s, kPhoneIcon, 4, sendButton,
                                            false, true, changed)}})});
    }});
}

// Reads the fields at the moment of the press. The box closes only on true; a refusal or a logged
// exception leaves it open.
QCoro::Task<void> registerFrom(std::shared_ptr<SignUpForm> form, std::function<void()> close) {
    try {
        QCoro::Task<bool> registering = EngineAccount::signUp(form->phone->text(), form->password->text(),
                                                              form->confirmation->text(), form->code->text());
        if (co_await std::move(registering)) close();
    } catch (const std::exception& e) {
        TqNorm::printLog(Value(QString::fromUtf8(e.what())), logColor::red);
    }
}

// Keeps the form for as long as the box is shown, and each opening starts with an empty one.
QCoro::Task<void> openSignUp(kit::BuildContext& context) {
    auto form = std::make_shared<SignUpForm>();
    QCoro::Task<std::optional<bool>> shown = showModalBox(
        context, signUpContent(form),
        {ModalBoxAction{u"立即注册"_s, [form](const std::function<void()>& close) { registerFrom(form, close); }}});
    co_await std::move(shown);
    // A code request or the countdown may still be running when the box has closed; from here on
    // their refresh calls do nothing.
    form->refresh = [] {};
}

class LoginPageWidget : public kit::StatefulWidget {
public:
    LoginPageWidget()
        : StatefulWidget(kit::KeyRef{}) {}
    std::unique_ptr<kit::State> createState() const override;
};

// Holds the page's fields, mode and countdown. The second field serves as password or code
// depending on passwordMode_, and build derives its label, length limit and suffix button from
// that.
class LoginPageState : public kit::StateOf<LoginPageWidget> {
public:
    void initState() override { *shown_ = true; }
    void dispose() override { *shown_ = false; }

    kit::WidgetRef build(kit::BuildContext& context) override {
        using namespace kit;
        std::shared_ptr<bool> shown = shown_;
        // Handed to the code request and the countdown, which may outlast the page. It holds its
        // own reference to the flag and tests it before touching `this`, which may be gone by
        // then.
        const auto refresh = [this, shown] {
            if (*shown) setState({});
        };
        WidgetRef secretSuffix;
        if (passwordMode_)
            secretSuffix = make<IconButton>(
                {.onPressed = [this] { setState([this] { showPassword_ = !showPassword_; }); },
                 .icon =
                     make<Icon>({.icon = IconData::material(showPassword_ ? kVisibilityIcon : kVisibilityOffIcon)})});
        else
            secretSuffix = make<TextButton>({.onPressed = [this, refresh] { sendCode(refresh); },
                                             .child = make<Text>({.data = countdown_->label()})});
        // The submitted text is ignored because signIn reads both fields from their controllers,
        // just as the button does.
        const auto submit = [this, &context](const QString&) { signIn(context); };
        WidgetRef secretField = passwordMode_
                                    ? accountField(secret, secretFocus, u"密码"_s, u"请输入密码"_s, kLockIcon, 18,
                                                   secretSuffix, !showPassword_, false, {}, submit)
                                    : accountField(secret, secretFocus, u"验证码"_s, u"请输入验证码"_s, kPhoneIcon, 4,
                                                   secretSuffix, !showPassword_, false, {}, submit);
        // Submitting the phone number moves the focus to the second field instead of signing in.
        WidgetRef phoneField = accountField(phone, phoneFocus, u"手机"_s, u"请输入手机号"_s, kPersonIcon, 11, {}, false,
                                            true, {}, [this](const QString&) { secretFocus->requestFocus(); });
        return make<Scaffold>(
            {.appBar = make<AppBar>(
                 {.title = make<Text>({.data = u"登录"_s, .style = TextStyle{.fontWeight = FontWeight::bold()}})}),
             .body = make<SingleChildScrollView>(
                 {.child = make<Padding>(
                      {.padding = EdgeInsets::all(24),
                       .child = make<Column>(
                           {.children = {
                                make<ClipOval>(
                                    {.child = make<Container>(
                                         {.width = 100,
                                          .height = 100,
                                          .color = Color(0xFF2196F3),
                                          .child = Image::asset(u"assets/images/varn.png"_s,
                                                                {.width = 100, .height = 100}, u"varn"_s)})}),
                                make<SizedBox>({.height = 24}), phoneField, secretField,
                                make<Align>(
                                    {.alignment = Alignment::centerRight(),
                                     .child = make<TextButton>(
                                         {.onPressed = [this] { setState([this] { passwordMode_ = !passwordMode_; }); },
                                          .child =
                                              make<Text>({.data = passwordMode_ ? u"验证码登录"_s : u"密码登录"_s})})}),
                                make<SizedBox>(
                                    {.width = kInfinity,
                                     .height = 44,
                                     .child = make<ElevatedButton>(
                                         {.style = ElevatedButton::styleFrom({.minimumSize = Size{kInfinity, 44}}),
                                          .onPressed = [this, &context] { signIn(context); },
                                          .child = make<Text>({.data = u"登录"_s})})}),
                                make<Row>({.children = {make<TextButton>(
                                               {.onPressed = [&context] { openSignUp(context); },
                                                .child = make<Text>({.data = u"快速注册"_s})})}})}})})})});
    }

private:
    // Does nothing while a countdown runs. A bad number also moves the focus back to the phone
    // field.
    void sendCode(const std::function<void()>& refresh) {
        if (countdown_->running()) return;
        const QString mobile = phone->text();
        if (!EngineAccount::validMobile(mobile)) {
            accountRedTip(u"请输入正确的手机号码"_s);
            phoneFocus->requestFocus();
            return;
        }
        sendCodeFor(mobile, countdown_, refresh);
    }

    // Both modes share the second field, so the typed secret survives a switch.
    void signIn(kit::BuildContext& context) {
        // The texts are passed as copies, so edits made while the request runs change neither the
        // request nor the user name handed back.
        signInTask(context, phone->text(), secret->text(), !passwordMode_, shown_);
    }

    // Static, so it cannot reach the state by accident after a wait: everything it needs comes as
    // an argument, and the flag tells whether the page still exists.
    static QCoro::Task<void> signInTask(kit::BuildContext& context, QString mobile, QString secret, bool isCode,
                                        std::shared_ptr<bool> shown) {
        ToastWaitRef loading = VarnToast::loadingShow();
        bool signedIn = false;
        try {
            QCoro::Task<bool> signing = EngineAccount::login(mobile, secret, isCode);
            signedIn = co_await std::move(signing);
        } catch (const std::exception& e) {
            TqNorm::printLog(Value(QString::fromUtf8(e.what())), logColor::red);
        }
        // Stands after the catch, so the loading toast closes on success, refusal and exception
        // alike.
        VarnToast::loadingClose(loading);
        // The user may have left the page during the request. The context is used only after this
        // test, since it belongs to the page.
        if (!signedIn || !*shown) co_return;
        if (auto* navigator = kit::Navigator::maybeOf(context))
            navigator->pop(
                kit::RouteResult(Value::map({{u"userName", mobile}, {u"passwordIsVerificationCode", isCode}})));
    }

public:
    std::shared_ptr<kit::TextEditingController> phone = std::make_shared<kit::TextEditingController>();
    std::shared_ptr<kit::TextEditingController> secret = std::make_shared<kit::TextEditingController>();
    std::shared_ptr<kit::FocusNode> phoneFocus = std::make_shared<kit::FocusNode>();
    std::shared_ptr<kit::FocusNode> secretFocus = std::make_shared<kit::FocusNode>();

private:
    bool showPassword_ = false;
    // The page opens in password mode; the switch button is labelled with the other mode, the one
    // it leads to.
    bool passwordMode_ = true;
    // Belongs to the state and not to the code button, so the remaining seconds go on counting
    // through a change of mode.
    std::shared_ptr<Countdown> countdown_ = std::make_shared<Countdown>();
    // True from initState to dispose. It is shared because callbacks and signInTask must still be
    // able to read it after the state is destroyed.
    std::shared_ptr<bool> shown_ = std::make_shared<bool>(false);
};

std::unique_ptr<kit::State> LoginPageWidget::createState() const {
    return std::make_unique<LoginPageState>();
}

} // namespace

kit::WidgetRef LoginPage() {
    return std::make_shared<const LoginPageWidget>();
}
