/*
 * Answers the calls a package's page makes to the host through the web view. The injected script
 * gives the page one function per method, each posting a JSON message with method, id and
 * arguments. handleMessage checks the sender and the message's form, runs the handler that
 * initBridge stored under that name and returns a script that resolves the page's promise by its
 * id. initBridge therefore has to run before messages can be answered. Handlers look up the host's
 * callbacks at each call, and a refused call throws and ends without an answer.
 */
#include "host/qoapplication/QoAppJSBridge.h"

#include "base/Json.h"
#include "host/qoapplication/QoApp.h"
#include "host/qoapplication/QoAppCallback.h"

#include <QtCore/QLocale>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

// The methods offered to the page. A new one also needs its name in methodName and a handler in
// initBridge, or its calls get no answer.
constexpr EAppJSMethod kMethods[] = {
    EAppJSMethod::config,         EAppJSMethod::storeGetInt, EAppJSMethod::storeSetInt, EAppJSMethod::storeGetString,
    EAppJSMethod::storeSetString, EAppJSMethod::oauth,       EAppJSMethod::exitQoApp,   EAppJSMethod::shareFriend,
    EAppJSMethod::shareTimeline,  EAppJSMethod::saveImage,   EAppJSMethod::openUrl,
};

// The text does not reach the page: handleMessage catches the exception and returns nothing.
[[noreturn]] void refuse(const char* why) {
    throw std::runtime_error(why);
}

// Guarantees at least one element, which first and last rely on. The reference points into `args`
// and is valid only as long as that value.
const base::List& argsOf(const base::Value& args) {
    const base::List* list = args.asList();
    if (!list || list->isEmpty()) refuse("bridge call without arguments");
    return *list;
}
const base::Value& first(const base::Value& args) {
    return argsOf(args)[0];
}
// With a single argument this is the same element as first: [true] gives config both of its flags.
const base::Value& last(const base::Value& args) {
    const base::List& l = argsOf(args);
    return l[l.size() - 1];
}
// Strict on purpose of the contract: a number is refused, not converted.
QString text(const base::Value& v) {
    if (!v.isString()) refuse("bridge argument is not a text");
    return v.toString();
}
bool flag(const base::Value& v) {
    if (!v.isBool()) refuse("bridge argument is not a flag");
    return v.toBool();
}
QByteArray image(const base::Value& v) {
    // Without the abort option Qt skips invalid characters and returns damaged bytes. A data URL
    // with its "data:" prefix is refused as well, because a colon is not Base64.
    auto decoded = QByteArray::fromBase64Encoding(text(v).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) refuse("bridge image is not Base64");
    return *decoded;
}

// Retired ISO codes that some systems still report.
QString currentLanguage(QString code) {
    // Keys match by exact case; a code not listed is returned unchanged, so "iw" becomes "he" and
    // "de" stays "de".
    static const std::map<QString, QString> retired{
        {u"iw"_s, u"he"_s}, {u"in"_s, u"id"_s}, {u"ji"_s, u"yi"_s}, {u"jw"_s, u"jv"_s}, {u"mo"_s, u"ro"_s}};
    const auto it = retired.find(code);
    return it == retired.end() ? code : it->second;
}
QString currentRegion(QString code) {
    static const std::map<QString, QString> retired{{u"BU"_s, u"MM"_s}, {u"DD"_s, u"DE"_s}, {u"FX"_s, u"FR"_s},
                                                    {u"TP"_s, u"TL"_s}, {u"YD"_s, u"YE"_s}, {u"ZR"_s, u"CD"_s}};
    const auto it = retired.find(code);
    return it == retired.end() ? code : it->second;
}

// Turns a host's bool task into the Value task that handlers return. The task is taken by value so
// that this coroutine owns it while waiting.
QCoro::Task<base::Value> flagOf(QCoro::Task<bool> task) {
    co_return base::Value(co_await std::move(task));
}

} // namespace

// The enum's value is the index, so the names must stand in the enum's order. The same text is the
// key in bridgeMethods and the function's name in the page.
QString methodName(EAppJSMethod method) {
    static const char16_t* const names[] = {u"config",         u"storeGetInt", u"storeSetInt", u"storeGetString",
                                            u"storeSetString", u"oauth",       u"exitQoApp",   u"shareFriend",
                                            u"shareTimeline",  u"saveImage",   u"openUrl"};
    return QString::fromUtf16(names[int(method)]);
}

QString textForm(EAppJSMethod method) {
    return u"EAppJSMethod."_s + methodName(method);
}

QoAppJSBridge::QoAppJSBridge(QString appId, Host host)
    : appId_(std::move(appId))
    , host_(std::move(host)) {}

bool QoAppJSBridge::acceptsSource(const QUrl& source) const {
    // All packages share the server's origin, so the package folder is checked too: a page answers for its own
    // application only.
    const QUrl server(QoApp::localhost());
    return !appId_.isEmpty() && source.scheme() == server.scheme() && source.host() == server.host() &&
           source.port() == server.port() && source.path().section(u'/', 1, 1) == appId_;
}

QString QoAppJSBridge::configAnswer() const {
    const QMarginsF in = host_.insets ? host_.insets() : QMarginsF();
    VarnLocale locale;
    // The host's locale wins; the system's is used only when the callback is absent or returns
    // nothing.
    std::optional<VarnLocale> given = kQoAppCallback.onGetLocale ? kQoAppCallback.onGetLocale() : std::nullopt;
    if (given) {
        locale = *given;
    } else {
        // "de_DE" gives language "de" and country "DE". A name without an underscore, such as "C",
        // leaves the country empty, which the answer reports as null.
        const QStringList parts = QLocale::system().name().split(u'_');
        locale.languageCode = parts.value(0);
        if (parts.size() >= 2) locale.countryCode = parts[1];
    }
    base::Value answer = base::Value::map({
        {u"left"_s, in.left()},
        {u"top"_s, in.top()},
        {u"right"_s, in.right()},
        {u"bottom"_s, in.bottom()},
        {u"language_code"_s, currentLanguage(locale.languageCode)},
        {u"country_code"_s,
         locale.countryCode.isEmpty() ? base::Value() : base::Value(currentRegion(locale.countryCode))},
        {u"query"_s, kQoAppCallback.onGetQuery ? kQoAppCallback.onGetQuery() : base::Value()},
    });
    // The host's own entries join the same object; a config that is not a map is ignored.
    if (kQoAppCallback.onGetConfig)
        if (const std::optional<base::Value> extra = kQoAppCallback.onGetConfig(); extra && extra->isMap())
            for (const auto& e : *extra->asMap())
                answer.asMap()->insert(e.key, e.value);
    // A JSON text, which handleMessage encodes once more as a string, so the page receives text
    // that it has to parse.
    return base::jsonEncode(answer);
}

// Handlers that capture `this` need the bridge to outlive their calls. Captures live in the stored
// closure and not in the coroutine's frame, so an entry must not be replaced while one of its
// calls is waiting.
void QoAppJSBridge::initBridge() {
    const QString app = appId_;
    auto& m = bridgeMethods;
    m[methodName(EAppJSMethod::config)] = [this](base::Value a) -> QCoro::Task<base::Value> {
        // Both flags are read before the host is told, so a wrong second argument changes nothing.
        const bool hideClose = flag(first(a));
        const bool darkBar = flag(last(a));
        if (host_.configured) host_.configured(hideClose, darkBar);
        co_return configAnswer();
    };
    m[methodName(EAppJSMethod::storeGetInt)] = [app](base::Value a) -> QCoro::Task<base::Value> {
        const QString key = text(first(a));
        // Without a store the page gets 0, the same as for a stored 0.
        co_return kQoAppCallback.storeGetInt ? kQoAppCallback.storeGetInt(app, key) : std::int64_t(0);
    };
    m[methodName(EAppJSMethod::storeSetInt)] = [app](base::Value a) -> QCoro::Task<base::Value> {
        const QString key = text(first(a));
        const base::Value value = last(a);
        // Checked before the host is asked, so a text or a flag never reaches the integer store.
        if (!value.isInt()) refuse("bridge value is not an integer");
        // False tells the page that nothing was stored.
        if (!kQoAppCallback.storeSetInt) co_return false;
        auto stored = kQoAppCallback.storeSetInt(app, key, value.toInt());
        co_return co_await flagOf(std::move(stored));
    };
    m[methodName(EAppJSMethod::storeGetString)] = [app](base::Value a) -> QCoro::Task<base::Value> {
        const QString key = text(first(a));
        co_return kQoAppCallback.storeGetString ? kQoAppCallback.storeGetString(app, key) : QString();
    };
    m[methodName(EAppJSMethod::storeSetString)] = [app](base::Value a) -> QCoro::Task<base::Value> {
        const QString key = text(first(a));
        const QString value = text(last(a));
        if (!kQoAppCallback.storeSetString) co_return false;
        auto stored = kQoAppCallback.storeSetString(app, key, value);
        co_return co_await flagOf(std::move(stored));
    };
    m[methodName(EAppJSMethod::oauth)] = [app](base::Value a) -> QCoro::Task<base::Value> {
        const QString address = text(first(a));
        // A page gets tokens for its own application only, whatever id it names.
        if (text(last(a)) != app) refuse("oauth for another application");
        // Without a host operation the answer is an empty text, not a refusal, so the page's
        // promise still resolves.
        if (!kQoAppCallback.onOauth) co_return QString();
        co_return co_await kQoAppCallback.onOauth(address, app);
    };
    m[methodName(EAppJSMethod::exitQoApp)] = [this](base::Value) -> QCoro::Task<base::Value> {
        if (host_.exit) host_.exit();
        co_return base::Value();
    };
    // Builds the three image handlers, which differ only in the callback. `pick` runs at call time
    // and not here, so callbacks set after initBridge are used.
    const auto share = [](auto pick) {
        return [pick](base::Value a) -> QCoro::Task<base::Value> {
            const QByteArray bytes = image(first(a));
            const auto& fn = pick(kQoAppCallback);
            if (!fn) co_return false;
            auto done = fn(bytes);
            co_return co_await flagOf(std::move(done));
        };
    };
    m[methodName(EAppJSMethod::shareFriend)] = share([](const MQoAppCallback& c) -> auto& { return c.onShareFriend; });
    m[methodName(EAppJSMethod::shareTimeline)] =
        share([](const MQoAppCallback& c) -> auto& { return c.onShareTimeline; });
    m[methodName(EAppJSMethod::saveImage)] = share([](const MQoAppCallback& c) -> auto& { return c.onSaveImage; });
    // Needs no application id; the link goes to the host as the page gave it, and without a
    // callback the answer is null.
    m[methodName(EAppJSMethod::openUrl)] = [](base::Value a) -> QCoro::Task<base::Value> {
        const QString link = text(first(a));
        if (!kQoAppCallback.onOpenUrl) co_return base::Value();
        co_return co_await kQoAppCallback.onOpenUrl(link);
    };
}

// Returns the script to run in the page, or nothing for a foreign source, a malformed message, an
// unknown method or a handler that throws. The arguments are values because they must survive the
// wait.
QCoro::Task<std::optional<QString>> QoAppJSBridge::handleMessage(QString message, QUrl source) {
    if (!acceptsSource(source)) co_return std::nullopt;
    try {
        const base::JsonResult decoded = base::jsonDecodeTry(QStringView(message));
        if (!decoded.success || !decoded.data.isMap()) co_return std::nullopt;
        const base::Value method = decoded.data.get(u"method");
        if (!method.isString()) co_return std::nullopt;
        const auto handler = bridgeMethods.find(method.toString());
        if (handler == bridgeMethods.end()) co_return std::nullopt;
        const base::Value id = decoded.data.get(u"id");
        const base::Value data = decoded.data.get(u"data");
        // The data must be a list, though an empty one will do here: exitQoApp accepts [], while
        // config refuses it in argsOf.
        if (!id.isInt() || !data.isList()) co_return std::nullopt;
        const base::Value result = co_await handler->second(data);
        // For id 4 and the result true the script is window.QoAppCallback(4,true). JSON encoding
        // quotes texts, so a result stays a literal in the script.
        co_return u"window.QoAppCallback("_s + QString::number(id.toInt()) + u',' + base::jsonEncode(result) + u')';
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

QString QoAppJSBridge::injectedScript(const QString& localhost) {
    // The promise is registered after the message is posted, which works because page scripts run
    // to completion before an answer can be delivered. Each entry is cleared on its first answer,
    // so a second one with the same id does nothing.
    QString core = uR"JS((function () {
  var mapQoAppCallback = {};
  var qoappIdx = 0;
  function qoAppCallback(id, params) {
    var resolve = mapQoAppCallback[id];
    mapQoAppCallback[id] = null;
    if (resolve) resolve(params);
  }
  window.QoAppCallback = qoAppCallback;
  window.qoAppSendMessage = function (name, params) {
    var id = qoappIdx++;
    var message = JSON.stringify({method: name, id: id, data: params === undefined ? null : params});
    window.chrome.webview.postMessage(message);
    return new Promise(function (resolve) { mapQoAppCallback[id] = resolve; });
  };
})();
)JS"_s;
    QStringList lines{u"qoapp = {"_s};
    // The rest parameter makes the data a list even for a call without arguments, as handleMessage
    // requires.
    for (EAppJSMethod m : kMethods)
        lines << u"  "_s + methodName(m) + u": (...args) => qoAppSendMessage('"_s + methodName(m) + u"', args),"_s;
    lines << u"};"_s;
    // Redirects fetches of three font folders to the server's assets folder, where initApp unpacks
    // the shared fonts: only the part after the matched prefix is kept, so "<prefix>/a.ttf"
    // becomes "/assets/a.ttf". Only text addresses are examined; a Request object goes through
    // unchanged. The inserted base is JSON-encoded and so brings its own quotes.
    const QString fonts = uR"JS(
(function () {
  var qoRawFetch = window.fetch;
  var base = %1;
  var hookList = ['https://fonts.gstatic.com/s/roboto/v20', 'https://fonts.gstatic.com/s/notosanssc/v36',
                  'https://fonts.gstatic.com/s/notoemoji/v47'];
  window.fetch = function (url, options) {
    if (typeof url === 'string') {
      for (var i = 0; i < hookList.length; i++) {
        if (url.startsWith(hookList[i])) return qoRawFetch(base + '/assets' + url.substring(hookList[i].length), options);
      }
    }
    return qoRawFetch(url, options);
  };
})();
)JS"_s.arg(base::jsonEncode(base::Value(localhost)));
    return core + lines.join(u'\n') + u'\n' + fonts;
}
