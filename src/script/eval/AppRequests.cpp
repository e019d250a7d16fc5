/*
 * Gives scripts the functions that act for their application beyond the run time: request hooks, a
 * cache, HTTP, cloud files, sign-in and exports. A constant table pairs a name and signature with
 * a synchronous or an asynchronous body, and appRequestRoutines wraps the rows of one place in
 * AppRoutine objects. A call binds its arguments, reaches the application through a weak pointer
 * to the run time and runs the body; an asynchronous result comes back as a PendingValue that
 * settleInto completes. Hooks stored on the application by one call are merged into later
 * httpRequest data. The agency token routine at the end stands outside the table and chains three
 * posts.
 */
#include "script/eval/AppRequests.h"

#include "base/Json.h"
#include "base/TextForm.h"
#include "base/routines/HostCall.h"
#include "component/middleWidget/ScriptCache.h"
#include "component/widget/DataDown.h"
#include "engine/AppT.h"
#include "engine/DataSourceT.h"
#include "engine/Oauth2.h"
#include "engine/VarnInit.h"
#include "engine/VarnToast.h"
#include "kit/navigation/Navigator.h"
#include "norm/AliCloudOSS.h"
#include "norm/HttpRequestData.h"
#include "norm/HttpResponse.h"
#include "norm/NormUi.h"
#include "norm/TqNorm.h"
#include "platform/Box.h"
#include "platform/FilePicker.h"
#include "platform/HttpClient.h"
#include "platform/Settings.h"
#include "script/eval/AppScriptHost.h"
#include "script/eval/ScriptRunTimeLib.h"
#include "script/eval/StackTrace.h"
#include "script/eval/Values.h"

#include <QtCore/QUrl>

#include <cmath>

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

// Ends in a slash because cloudFolder appends the id directly: id 42 gives
// varnAppCloudStorage/42/.
const QString kCloudFolder = u"varnAppCloudStorage/"_s;

// What a body works on. The shared pointer keeps the application alive while an asynchronous body
// is suspended; the host is a plain reference that extends no lifetime, and only the synchronous
// cache bodies read it.
struct RequestCall {
    std::shared_ptr<AppT> app;
    ScriptHost& host;
    script::Args args;
};

using RequestSyncBody = Value (*)(RequestCall&);
using RequestAsyncBody = QCoro::Task<Value> (*)(RequestCall);

// Runs detached: the caller drops the returned task, and a QCoro task starts at once and carries
// on without its handle. Both parameters are taken by value so that they live in the coroutine
// frame. The catch-all hands a failure to the completer, since nobody awaits this task to receive
// it.
QCoro::Task<void> settleInto(QCoro::Task<Value> task, base::Completer<Value> completer) {
    try {
        Value result = co_await std::move(task);
        completer.complete(std::move(result));
    } catch (...) {
        completer.fail(std::current_exception());
    }
}

// A routine bound to one application: the arguments are checked as the host table checks them, then the body
// runs on the application, which the run time holds only weakly.
class AppRoutine final : public base::Function {
public:
    // Of sync and async one must be set: call tests sync first and otherwise calls async without a
    // check.
    AppRoutine(QString name, const char* signature, std::weak_ptr<ScriptRunTimeLib> lib, RequestSyncBody sync,
               RequestAsyncBody async)
        : name_(std::move(name))
        , signature_(signature)
        , lib_(std::move(lib))
        , sync_(sync)
        , async_(async) {}

    // Arguments are bound before the run time is looked up, so a wrong argument is reported as
    // such even when the run time has closed. A run time that is gone or closed, another kind of
    // host, or a missing application ends in RunCancelled.
    Value call(std::span<const Value> positional, const base::Map* named) override {
        script::Args args;
        signature_.bind(name_, positional, named, args);
        auto lib = lib_.lock();
        if (!lib || lib->closed()) throw RunCancelled();
        auto* host = dynamic_cast<AppScriptHost*>(&lib->host());
        std::shared_ptr<AppT> app = host ? host->app() : nullptr;
        if (!app) throw RunCancelled();
        // The local lib pointer holds the run time, and with it the host reference, for the length
        // of a synchronous body.
        RequestCall bound{std::move(app), lib->host(), std::move(args)};
        if (sync_) return sync_(bound);
        base::Completer<Value> completer;
        // The body starts here and runs up to its first suspension before the script gets its
        // PendingValue. An exception thrown inside a coroutine body therefore arrives through that
        // value, not out of this call.
        settleInto(async_(std::move(bound)), completer);
        return Value(base::Ref<base::HostObject>(new PendingValue(completer)));
    }
    QString textForm() const override { return u"Closure: "_s + name_; }

private:
    QString name_;
    script::Signature signature_;
    std::weak_ptr<ScriptRunTimeLib> lib_;
    RequestSyncBody sync_;
    RequestAsyncBody async_;
};

// Used when the cache box cannot be opened. The cache bodies then return null and the script goes
// on, while a failed write or removal ends in failCall.
void redTip(ScriptHost& host, const QString& text) {
    host.tips(text, u"e"_s);
}

// ---- request hooks

Value requestHooks(RequestCall& c) {
    const base::Map* hooks = c.args[0].asMap();
    if (!hooks) script::failCall(u"type '"_s + c.args[0].typeName() + u"' is not a subtype of type 'Map'"_s);
    // Replaces the earlier hooks as a whole instead of merging with them. The application gets a
    // map of its own, so entries the script later adds to its map do not become hooks.
    c.app->requestHooks = Value(base::makeRef<base::Map>(*hooks));
    return {};
}

Value getRequestHooks(RequestCall& c) {
    return c.app->requestHooks;
}

// ---- application cache

// Entries of one application name share this prefix; other names never reach them.
QString cachePrefix(const AppT& app) {
    const std::optional<QString> prefix = scriptCachePrefix(&app);
    // failCall must not return, as the dereference below relies on it.
    if (!prefix) script::failCall(u"Null check operator used on a null value"_s);
    return *prefix;
}

Value putCache(RequestCall& c) {
    const QString key = cachePrefix(*c.app) + c.args[0].toString();
    platform::Box* box = openScriptCache();
    if (!box) {
        redTip(c.host, u"缓存系统未初始化，无法压入数据"_s);
        return {};
    }
    if (const platform::Status status = box->put(key, c.args[1]); !status) script::failCall(status.message);
    return {};
}

// Null is also the result when the box cannot be opened; only the tip tells that case apart.
Value getCache(RequestCall& c) {
    const QString key = cachePrefix(*c.app) + c.args[0].toString();
    platform::Box* box = openScriptCache();
    if (!box) {
        redTip(c.host, u"缓存系统未初始化，无法取出数据"_s);
        return {};
    }
    return box->get(key);
}

Value delCache(RequestCall& c) {
    const QString key = cachePrefix(*c.app) + c.args[0].toString();
    platform::Box* box = openScriptCache();
    if (!box) {
        redTip(c.host, u"缓存系统未初始化，无法删除["_s + c.args[0].toString() + u"]"_s);
        return {};
    }
    if (const platform::Status status = box->remove(key); !status) script::failCall(status.message);
    return {};
}

// Goes through the keys of the whole box and removes those under this application's prefix. The
// first failed removal ends the call, with earlier entries already gone and later ones still in
// place.
Value clearCache(RequestCall& c) {
    const QString prefix = cachePrefix(*c.app);
    platform::Box* box = openScriptCache();
    if (!box) {
        redTip(c.host, u"缓存系统未初始化，无法清空"_s);
        return {};
    }
    for (const QString& key : box->keys())
        if (key.startsWith(prefix))
            if (const platform::Status status = box->remove(key); !status) script::failCall(status.message);
    return {};
}

// ---- requests

bool hasControlCharacter(QStringView text) {
    // Covers the codes below 0x20 and 0x7F: a line feed (0x0A) or a tab (0x09) counts, a space
    // (0x20) does not.
    return std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() < 0x20 || ch.unicode() == 0x7F; });
}

// The body of a raw response: JSON when the trimmed text decodes, else the text.
Value responseBody(const platform::http::Response& response) {
    const QString text = response.data.isString() ? response.data.toString() : QString::fromUtf8(response.body);
    const base::JsonResult decoded = base::jsonDecodeTry(QStringView(text));
    // Bare JSON values decode too, so a body of 12 reaches the script as a number and not as text.
    return decoded.success ? decoded.data : Value(text);
}

// Turns the two host objects a request can yield into plain script values: a response becomes its
// body, request data its JSON form. Other results pass through unchanged.
Value scriptResult(Value result) {
    if (const auto* raw = result.asObject<HttpResponse>()) return responseBody(raw->response);
    if (const auto* failed = result.asObject<HttpRequestData>()) return failed->toJson();
    return result;
}

// Merges the hooks, builds a client for this one call, sends through TqNorm and converts the
// result for the script. The argument indexes follow the parameter order in kHttpSignature.
QCoro::Task<Value> httpRequest(RequestCall c) {
    const QString url = c.args[0].toString();
    // The address goes into the request line as it is: nothing in it may end the line.
    if (hasControlCharacter(url)) script::failCall(u"Invalid URL: control characters are not allowed"_s);
    // The hooks can only join a map: with null, text or a list as data, the request goes out
    // without them.
    Value data = c.args[1];
    if (const base::Map* hooks = c.app->requestHooks.asMap(); hooks && !hooks->isEmpty())
        if (base::Map* target = data.asMap())
            for (const auto& entry : *hooks)
                target->insert(entry.key, entry.value);

    // Cookies live in this client's own store, so they reach the redirects of this call and nothing else.
    platform::http::ClientOptions options;
    options.keepCookies = true;
    // Null means no extra headers. Names and values go through textForm, so a number is accepted
    // as a header value.
    if (const Value& headers = c.args[6]; !headers.isNull()) {
        const base::Map* map = headers.asMap();
        if (!map) script::failCall(u"type '"_s + headers.typeName() + u"' is not a subtype of type 'Map?'"_s);
        for (const auto& entry : *map)
            options.headers.append({base::textForm(entry.key), base::textForm(entry.value)});
    }
    auto client = std::make_shared<platform::http::Client>(std::move(options));

    HttpRequestParams params;
    // The signature's default serves an omitted argument; this one serves a null passed
    // explicitly. The content type below is handled the same way.
    params.type = c.args[2].isNull() ? u"get"_s : base::textForm(c.args[2]);
    params.data = data;
    // A bare pointer: the shared pointer in this coroutine's frame keeps the client alive until
    // the awaited request has ended.
    params.client = client.get();
    params.showLoading = c.args[3].toBool(true);
    params.autoParse = c.args[4].toBool(true);
    params.safeMode = c.args[5].toBool(false);
    // A picked file's form part goes as multipart form data.
    if (const base::Map* map = data.asMap())
        params.upload = std::any_of(map->begin(), map->end(), [](const auto& entry) {
            return entry.value.template asObject<platform::http::FileValue>() != nullptr;
        });
    params.contentType = c.args[7].isNull() ? u"application/json"_s : base::textForm(c.args[7]);
    QCoro::Task<Value> sending = TqNorm::httpRequest(url, std::move(params));
    Value result = co_await std::move(sending);
    co_return scriptResult(std::move(result));
}

// ---- cloud files

QString bucketBase() {
    QString base = platform::settings().value(QString::fromLatin1(platform::keys::bucketBaseUrl));
    // The closing slash lets object names be appended directly and makes the prefix test in
    // appCloudFileDel end at a folder boundary. Without it, a base ending in files would also
    // match an address that goes on with files2/.
    if (!base.endsWith(u'/')) base += u'/';
    return base;
}

// Applications without an id share the folder named null.
QString appIdText(const AppT& app) {
    return app.appId ? *app.appId : u"null"_s;
}

// A name inside one folder: relative, without empty, "." or ".." segments, back slashes or control characters, so
// that no normalisation of the address can lead out of the folder.
bool plainRelativePath(const QString& path) {
    // Splitting on the slash exposes the bad forms as segments: "img/a.png" passes, while "/a",
    // "a/" and "a//b" each yield an empty segment and fail.
    if (path.isEmpty() || path.contains(u'\\') || hasControlCharacter(path)) return false;
    const QStringList segments = path.split(u'/');
    return std::none_of(segments.begin(), segments.end(),
                        [](const QString& s) { return s.isEmpty() || s == u"." || s == u".."; });
}

// The application's folder in the bucket; none for an id that would leave the folder.
std::optional<QString> cloudFolder(const AppT& app) {
    const QString id = appIdText(app);
    // The id must be a single segment. plainRelativePath alone would accept "a/b", which lies
    // inside the folder of an application with id "a".
    if (id.contains(u'/') || !plainRelativePath(id)) return std::nullopt;
    return kCloudFolder + id + u'/';
}

// The bytes to upload: a byte list as it is, a stream for its first `size` bytes.
std::optional<QByteArray> uploadBytes(const Value& content, std::int64_t size) {
    if (const auto* stream = content.asObject<platform::FileStreamValue>()) return stream->read(size);
    return bytesOfList(content);
}

} // namespace

// Returns the address of the stored file, or an empty string on failure. Invalid content, an
// invalid name and a name already taken each show a toast; other failing statuses give just the
// empty string.
QCoro::Task<QString> appCloudFilePut(std::shared_ptr<AppT> app, Value content, QString fileName, std::int64_t size,
                                     bool noLoading) {
    const std::optional<QByteArray> bytes = uploadBytes(content, size);
    if (!bytes) {
        VarnToast::showText(u"上传文件到塔默云空间时遇到无效的文件内容"_s, VarnToast::kRed);
        co_return QString();
    }
    const std::optional<QString> folder = cloudFolder(*app);
    if (!folder || !plainRelativePath(fileName)) {
        VarnToast::showText(u"文件名无效，上传失败"_s, VarnToast::kRed);
        co_return QString();
    }
    const QString object = *folder + fileName;
    ToastWaitRef loading = noLoading ? nullptr : VarnToast::loadingShow();
    platform::http::Progress progress;
    if (loading)
        progress = [loading, size](qint64 sent, qint64) {
            // Progress is measured against the size argument, not the length of the bytes: 333 of
            // 1000 gives round(33.3) / 100 = 0.33. A size of 0, which ossFilePut passes when the
            // script gives no integer, keeps the display at 0.
            const double ratio =
                size > 0 ? std::round(static_cast<double>(sent) / static_cast<double>(size) * 100) / 100 : 0.0;
            VarnToast::loadingUpdate(loading, std::isfinite(ratio) ? ratio : 0.0);
        };
    const AliCloudOSS oss = AliCloudOSS::fromSettings();
    QCoro::Task<int> putting = oss.putFileReInt(object, *bytes, std::move(progress));
    const int status = co_await std::move(putting);
    if (loading) VarnToast::loadingClose(loading);
    // A status of 409 means that the bucket already holds this name: the existing file is
    // reported, not replaced.
    if (status == 409) VarnToast::showText(u"云端存在同名文件，上传失败"_s, VarnToast::kRed);
    // addressPath puts the object name into address form; appCloudFileDel decodes it again when
    // the address comes back for deletion.
    co_return status == 200 ? bucketBase() + AliCloudOSS::addressPath(object) : QString();
}

QCoro::Task<bool> appCloudFileDel(std::shared_ptr<AppT> app, QString url, bool noLoading) {
    const QString base = bucketBase();
    // An address outside the bucket counts as done: the result is true although no request is
    // sent.
    if (!url.startsWith(base)) co_return true;
    const std::optional<QString> folder = cloudFolder(*app);
    // Stays empty when the application has no valid folder or the address lies in another
    // application's folder. The check below refuses an empty rest, so folder holds a value
    // wherever it is dereferenced later.
    const QString rest =
        folder && url.startsWith(base + *folder) ? url.mid(base.size() + folder->size()).trimmed() : QString();
    // The address holds the name percent-encoded; the store knows it by the decoded name, which must stay inside
    // the folder too (percent-encoded dots are dots to the store).
    const QString name = QUrl::fromPercentEncoding(rest.toUtf8());
    // Both forms are tested because either can hide a bad segment. For "%2E%2E/7/a.png" the raw
    // text passes, as its first segment is not "..", but the decoded name "../7/a.png" is refused.
    if (rest.isEmpty() || !plainRelativePath(rest) || !plainRelativePath(name)) {
        VarnToast::showText(u"url无效无法删除"_s, VarnToast::kRed);
        co_return false;
    }
    ToastWaitRef loading = noLoading ? nullptr : VarnToast::loadingShow();
    const AliCloudOSS oss = AliCloudOSS::fromSettings();
    QCoro::Task<bool> deleting = oss.delFile(*folder + name);
    const bool deleted = co_await std::move(deleting);
    if (loading) VarnToast::loadingClose(loading);
    co_return deleted;
}

namespace {

QCoro::Task<Value> ossFilePut(RequestCall c) {
    QCoro::Task<QString> putting = appCloudFilePut(c.app, c.args[0], base::textForm(c.args[1]),
                                                   c.args[2].isInt() ? c.args[2].toInt() : 0, c.args[3].toBool(false));
    co_return Value(co_await std::move(putting));
}

QCoro::Task<Value> ossFileDel(RequestCall c) {
    QCoro::Task<bool> deleting = appCloudFileDel(c.app, base::textForm(c.args[0]), c.args[1].toBool(false));
    co_return Value(co_await std::move(deleting));
}

// ---- sign-in

QCoro::Task<Value> weChatLoginWeb(RequestCall) {
    // The WeChat browser is never around a desktop client.
    QCoro::Task<std::optional<QString>> notice =
        normUi().showDialog(u"不在微信环境内，无法微信授权登陆!"_s, QStringList{u"确定"_s}, {}, u"塔默生意"_s);
    // The script's pending value completes with null once the dialog has been answered, whatever
    // the answer.
    co_await std::move(notice);
    co_return Value();
}

// ---- mini-application authorisation

std::optional<QString> optionalText(const Value& v) {
    // Keeps null apart from text, so a missing value is not turned into a string by textForm.
    return v.isNull() ? std::nullopt : std::optional<QString>(base::textForm(v));
}

QCoro::Task<Value> oauthCode(RequestCall c) {
    QCoro::Task<std::optional<QString>> asking =
        Oauth2::oauth(c.app, c.args[0].isNull() ? u"snsapi_base"_s : base::textForm(c.args[0]), c.args[1]);
    const std::optional<QString> code = co_await std::move(asking);
    // Without a code the script gets null, not an empty string.
    co_return code ? Value(*code) : Value();
}

// A plain function, like the next two: it passes on the task from Oauth2 and its own c is gone on
// return, so that task must own whatever it needs after its first suspension.
QCoro::Task<Value> oauthDecrypted(RequestCall c) {
    return Oauth2::oauthDecrypted(c.app->appId ? Value(*c.app->appId) : Value(), c.args[0]);
}

QCoro::Task<Value> oauthUser(RequestCall c) {
    return Oauth2::oauthUser(c.app, c.args[0], c.args[1], c.args[2].toBool(false));
}

// A null argument stands for the calling application's own id.
QCoro::Task<Value> appInfo(RequestCall c) {
    return Oauth2::getAppInfo(c.args[0].isNull() ? c.app->appId : optionalText(c.args[0]));
}

// Shows the sheet above the calling application's pages, which needs a navigator that is already
// built. Closing the sheet without a choice counts as false.
QCoro::Task<Value> userInfoPopWindowShow(RequestCall c) {
    kit::BuildContext* context = c.app->navigatorKey ? c.app->navigatorKey->currentContext() : nullptr;
    if (!context) script::failCall(u"The application's navigator is not built yet"_s);
    // A stand-alone AppT that carries only the requested id. Unlike in appInfo, a null argument
    // leaves the id unset instead of falling back to the caller's.
    auto shown = std::make_shared<AppT>();
    shown->appId = optionalText(c.args[0]);
    QCoro::Task<std::optional<bool>> asking = Oauth2::showAuthorizationSheet(*context, std::move(shown));
    const std::optional<bool> choice = co_await std::move(asking);
    co_return Value(choice.value_or(false));
}

// ---- exports

// The data source a script names, or a clear failure of the call.
std::shared_ptr<DataSourceT> exportedDataSource(const Value& v, const char* name) {
    auto* found = v.asWeak<DataSourceT>();
    if (!found)
        script::failCall(QString::fromLatin1(name) + u": the export needs a data source component, not "_s +
                         base::textForm(v));
    // Turns the weakly held component into a shared pointer, so that the export can keep it alive
    // while suspended. The object must already be owned by a shared pointer; the cast is sound
    // because asWeak has found this type.
    return std::static_pointer_cast<DataSourceT>(found->shared_from_this());
}

// The data source is checked inside this coroutine, so a wrong one fails through the script's
// pending value. The list export below does the same.
QCoro::Task<Value> downTableData(RequestCall c) {
    QCoro::Task<void> exporting =
        DataDown::downTableData(c.app, exportedDataSource(c.args[0], "tqDownTableData"), c.args[1]);
    co_await std::move(exporting);
    co_return Value();
}

QCoro::Task<Value> downListData(RequestCall c) {
    QCoro::Task<void> exporting =
        DataDown::downListData(c.app, exportedDataSource(c.args[0], "tqDownListData"), c.args[1]);
    co_await std::move(exporting);
    co_return Value();
}

// One row of the table. Each row sets either sync or async; asynchronous rows write nullptr in the
// sync position to reach the last field.
struct RequestDef {
    const char* name;
    RoutinePlace place;
    const char* signature;
    RequestSyncBody sync = nullptr;
    RequestAsyncBody async = nullptr;
};

// The order of the parameters is binding: httpRequest reads them by position, with headers at
// index 6 and contentType at 7. A new parameter belongs at the end, or the indexes must move with
// it.
constexpr const char* kHttpSignature =
    "String url, [dynamic data = null, dynamic method = 'get', dynamic showLoading = true, dynamic autoParse = true, "
    "dynamic safeMode = false, dynamic headers = null, dynamic contentType = 'application/json']";

// In the order they are registered within their place.
constexpr RequestDef kRequestRoutines[] = {
    {"requestHooks", RoutinePlace::BeforeStaticTable, "dynamic hooks", requestHooks},
    {"getRequestHooks", RoutinePlace::BeforeStaticTable, "", getRequestHooks},
    {"putCache", RoutinePlace::BeforeStaticTable, "String key, dynamic value", putCache},
    {"getCache", RoutinePlace::BeforeStaticTable, "String key", getCache},
    {"delCache", RoutinePlace::BeforeStaticTable, "String key", delCache},
    {"clearCache", RoutinePlace::BeforeStaticTable, "", clearCache},
    {"httpRequest", RoutinePlace::BeforeStaticTable, kHttpSignature, nullptr, httpRequest},
    {"tqWeChatLoginWeb", RoutinePlace::AfterStaticTable, "[dynamic service = 'oauth', dynamic scope = 'snsapi_base']",
     nullptr, weChatLoginWeb},
    {"tqDownListData", RoutinePlace::AfterStaticTable, "dynamic dataSource, [dynamic extra = null]", nullptr,
     downListData},
    {"tqDownTableData", RoutinePlace::AfterStaticTable, "dynamic dataSource, [dynamic extra = null]", nullptr,
     downTableData},
    {"tqOauth", RoutinePlace::AfterStaticTable, "[dynamic scope = 'snsapi_base', dynamic attach = null]", nullptr,
     oauthCode},
    {"tqOauthDecrypted", RoutinePlace::AfterStaticTable, "dynamic code", nullptr, oauthDecrypted},
    {"tqOauthUser", RoutinePlace::AfterStaticTable, "dynamic url, dynamic data, [dynamic raw = false]", nullptr,
     oauthUser},
    {"tqGetAppInfo", RoutinePlace::AfterStaticTable, "[dynamic appId = null]", nullptr, appInfo},
    {"tqUserInfoPopWindowShow", RoutinePlace::AfterStaticTable, "[dynamic appId = null]", nullptr,
     userInfoPopWindowShow},
    {"tqOSSFilePut", RoutinePlace::AfterStaticTable,
     "dynamic content, dynamic fileName, dynamic size, [dynamic noLoading = false]", nullptr, ossFilePut},
    {"tqOSSFileDel", RoutinePlace::AfterStaticTable, "dynamic url, [dynamic noLoading = false]", nullptr, ossFileDel},
};

} // namespace

// Builds new routine objects on each call, in table order, for the rows of the given place. They
// hold lib weakly, so a run time that stores them does not keep itself alive.
std::vector<std::pair<QString, Value>> appRequestRoutines(RoutinePlace place,
                                                          const std::weak_ptr<ScriptRunTimeLib>& lib) {
    std::vector<std::pair<QString, Value>> out;
    for (const RequestDef& def : kRequestRoutines) {
        if (def.place != place) continue;
        const QString name = QString::fromLatin1(def.name);
        out.emplace_back(
            name, Value(base::Ref<base::Function>(new AppRoutine(name, def.signature, lib, def.sync, def.async))));
    }
    return out;
}

// ---- OAuth agency tokens

namespace {

// Sends without a loading display and, unlike httpRequest, merges no application hooks. The
// parameters are taken by value so that they outlive the suspension.
QCoro::Task<Value> agencyPost(QString url, Value data) {
    HttpRequestParams params;
    params.type = u"post"_s;
    params.data = std::move(data);
    params.showLoading = false;
    QCoro::Task<Value> sending = TqNorm::httpRequest(std::move(url), std::move(params));
    co_return co_await std::move(sending);
}

} // namespace

// Gets a token in three posts, each fed by the one before: authorize yields a code, decrypted_data
// trades it for an access token and the original user data, and the service's user address returns
// the token. A null first answer, or a later one without its expected key, ends the chain with an
// empty string.
QCoro::Task<Value> oauthTokenRoutine(script::CallContext&, script::Args a) {
    const QString appId = base::textForm(a[0]);
    const QString service = base::textForm(a[1]);
    // A level that is not an integer selects host level 0.
    const int level = a[2].isInt() ? static_cast<int>(a[2].toInt()) : 0;
    const QString host = platform::settings().agencyHost(level);
    // The authorising application is the engine's own from the settings unless the fifth argument
    // names another. It is distinct from appId, which the two later posts use.
    const QString authorising = a[4].isNull()
                                    ? platform::settings().value(QString::fromLatin1(platform::keys::engineAppId))
                                    : base::textForm(a[4]);
    const Value environment(environmentName());

    QCoro::Task<Value> authorizing =
        agencyPost(host + u"/oauth/v12/authorize"_s, Value::map({{u"scope", u"snsapi_userinfo"},
                                                                 {u"appid", authorising},
                                                                 {u"token", a[3]},
                                                                 {u"environment", environment}}));
    const Value authorized = co_await std::move(authorizing);
    if (authorized.isNull()) co_return Value(QString());
    // Points into authorized, which stays in the coroutine frame, so the pointer remains usable
    // across the next await. An answer that is not a map leads to a null code in the next post.
    const base::Map* code = authorized.asMap();

    QCoro::Task<Value> decrypting = agencyPost(
        host + u"/oauth/v12/decrypted_data?appid="_s + QString::fromUtf8(QUrl::toPercentEncoding(appId)),
        Value::map(
            {{u"code", code ? code->value(u"code") : Value()}, {u"appid", appId}, {u"environment", environment}}));
    const Value decrypted = co_await std::move(decrypting);
    const base::Map* decryptedMap = decrypted.asMap();
    if (!decryptedMap || !decryptedMap->contains(u"original")) co_return Value(QString());
    // The key may be present without holding a map; tessmarid is then sent as null.
    const base::Map* original = decryptedMap->value(u"original").asMap();

    // The service name is percent-encoded to stay one path segment: "a/b" becomes "a%2Fb".
    QCoro::Task<Value> fetching =
        agencyPost(host + u"/"_s + QString::fromUtf8(QUrl::toPercentEncoding(service)) + u"/v12/user"_s,
                   Value::map({{u"appid", appId},
                               {u"access_token", decryptedMap->value(u"access_token")},
                               {u"tessmarid", original ? original->value(u"tessmarid") : Value()},
                               {u"environment", environment}}));
    const Value user = co_await std::move(fetching);
    const base::Map* userMap = user.asMap();
    if (!userMap || !userMap->contains(u"token")) co_return Value(QString());
    co_return Value(base::textForm(userMap->value(u"token")));
}
