#include "script/eval/ProvidedRoutines.h"

#include "base/TextForm.h"
#include "base/routines/DateTime.h"
#include "base/routines/HostCall.h"
#include "base/routines/HostTable.h"
#include "component/staticConst/IconKeyCodec.h"
#include "engine/TqConfig.h"
#include "engine/VarnInit.h"
#include "engine/VarnSetting.h"
#include "engine/VarnToast.h"
#include "norm/TqNorm.h"
#include "platform/Box.h"
#include "platform/FilePicker.h"
#include "platform/HttpClient.h"
#include "platform/Program.h"
#include "platform/Services.h"
#include "script/eval/AppRequests.h"
#include "script/eval/FunPack.h"
#include "script/eval/StackTrace.h"
#include "script/eval/UiRoutines.h"
#include "script/eval/Values.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QStandardPaths>

#include <cstdlib>

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

std::unique_ptr<platform::BoxStore>& scriptBoxStore() {
    static std::unique_ptr<platform::BoxStore> store;
    return store;
}

// ---- run-time services

// The value's text, as the newest entry of the in-app log; a colour value or an ARGB integer colours it.
Value print(script::CallContext&, const script::Args& a) {
    TqNorm::printLog(a[0], script::colourArgb(a[1]).value_or(logColor::blue));
    return {};
}

// The log viewer over the whole log, or over entries in the form the log's entries take as JSON.
Value showPrintLog(script::CallContext&, const script::Args& a) {
    if (a[0].isNull()) {
        TqNorm::showPrintLog();
        return {};
    }
    const base::List* list = a[0].asList();
    if (!list) script::failCall(u"type '"_s + a[0].typeName() + u"' is not a subtype of type 'List<Log>?'"_s);
    auto entries = std::make_shared<std::vector<Log>>();
    for (const Value& item : *list) {
        const base::Map* map = item.asMap();
        if (!map) script::failCall(u"type '"_s + item.typeName() + u"' is not a subtype of type 'Log'"_s);
        Log entry;
        entry.log = map->value(QStringView(u"log"));
        if (const auto c = script::colourArgb(map->value(QStringView(u"color")))) entry.color = *c;
        if (const Value n = map->value(QStringView(u"num")); n.isInt()) entry.num = n.toInt();
        if (const Value t = map->value(QStringView(u"time")); t.isInt()) entry.time = t.toInt() * 1000;
        entries->push_back(std::move(entry));
    }
    TqNorm::showPrintLog(TqNorm::LogList(std::move(entries)));
    return {};
}

QCoro::Task<Value> wait(script::CallContext& context, script::Args a) {
    ScriptRunTimeLib* lib = ScriptRunTimeLib::of(context);
    if (!lib) {
        co_await TqNorm::wait(a[0].toInt());
        co_return Value();
    }
    if (!co_await lib->pause(std::chrono::milliseconds(a[0].toInt()))) throw RunCancelled();
    co_return Value();
}

// A failure that nobody waits for, in the in-app log as uncaught errors are: a run stopped for its bound with its
// report.
void logUncaught(const std::exception& e) {
    const auto* stopped = dynamic_cast<const DepthExceeded*>(&e);
    const QString text = stopped ? stopped->report() : failureText(e);
    TqNorm::printLog(Value(u"拦截到错误\r\n"_s + text + u"\r\n"_s), logColor::red);
}

// The callback's own result is not waited for; its failure is logged all the same.
QCoro::Task<void> answerLater(Value callback, std::vector<Value> answer) {
    try {
        co_await callFunction(std::move(callback), std::move(answer));
    } catch (const RunCancelled&) {
    } catch (const std::exception& e) {
        logUncaught(e);
    }
}

// The function runs in a later event; failures go to the in-app log as uncaught errors do.
QCoro::Task<void> runLater(Value function, Value callback, Value arguments) {
    try {
        std::vector<Value> args;
        if (const base::List* list = arguments.asList())
            args = list->items();
        else if (!arguments.isNull())
            throw script::HostCallError(u"type '"_s + arguments.typeName() + u"' is not a subtype of type 'List?'"_s);
        Value result = co_await callFunction(function, std::move(args));
        if (!callback.isNull()) {
            std::vector<Value> answer{std::move(result)};
            answerLater(callback, std::move(answer));
        }
    } catch (const RunCancelled&) {
        // The application closed before the function ran or while it waited: nothing failed.
    } catch (const std::exception& e) {
        logUncaught(e);
    }
}

Value async(script::CallContext& context, const script::Args& a) {
    context.clock().post(
        [function = a[0], callback = a[1], arguments = a[2]] { runLater(function, callback, arguments); });
    return {};
}

Value copyText(script::CallContext&, const script::Args& a) {
    platform::services().clipboard->setText(a[0].isString() ? a[0].toString() : base::textForm(a[0]));
    return {};
}

Value getCopyText(script::CallContext&, const script::Args&) {
    const std::optional<QString> text = platform::services().clipboard->text();
    if (!text) script::failCall(u"The clipboard holds no text"_s);
    return Value(*text);
}

// A storage box as scripts hold it.
class ScriptBox final : public base::HostObject {
public:
    explicit ScriptBox(std::shared_ptr<platform::Box> box)
        : box(std::move(box)) {}
    QString typeName() const override { return u"Box<dynamic>"_s; }
    // Every opening of a name gives the same box.
    bool equals(const base::HostObject& other) const override {
        const auto* o = dynamic_cast<const ScriptBox*>(&other);
        return o && o->box == box;
    }
    std::size_t hash() const override { return std::hash<const platform::Box*>()(box.get()); }
    const std::shared_ptr<platform::Box> box;
};

platform::Box& boxOf(const Value& v) {
    const auto* box = v.asObject<ScriptBox>();
    if (!box) script::failCall(u"type '"_s + v.typeName() + u"' is not a subtype of type 'Box<dynamic>'"_s);
    return *box->box;
}

void check(const platform::Status& status) {
    if (!status) script::failCall(status.message);
}

Value storage(script::CallContext&, const script::Args& a) {
    const QString name = a[0].isNull() ? u"VarnDB"_s : base::textForm(a[0]);
    QString error;
    std::shared_ptr<platform::Box> box = scriptBoxes().open(name, &error);
    if (!box) script::failCall(error);
    return Value(base::Ref<base::HostObject>(new ScriptBox(std::move(box))));
}

Value storageGet(script::CallContext&, const script::Args& a) {
    return boxOf(a[0]).get(a[1].toString());
}

Value storageSet(script::CallContext&, const script::Args& a) {
    check(boxOf(a[0]).put(a[1].toString(), a[2]));
    return {};
}

Value storageRemove(script::CallContext&, const script::Args& a) {
    check(boxOf(a[0]).remove(base::textForm(a[1])));
    return {};
}

Value storageClear(script::CallContext&, const script::Args& a) {
    QString error;
    const std::optional<int> removed = boxOf(a[0]).clear(&error);
    if (!removed) script::failCall(error);
    return Value(*removed);
}

Value tqGetAccessToken(script::CallContext&, const script::Args&) {
    const auto& getter = VarnSetting::varnSetting().getAccessToken;
    const std::optional<QString> token = getter ? getter() : std::nullopt;
    return token ? Value(*token) : Value();
}

Value tqGetUserInfo(script::CallContext&, const script::Args&) {
    const auto& getter = VarnSetting::varnSetting().getUserInfo;
    return getter ? getter() : Value();
}

Value tqGetAppId(script::CallContext&, const script::Args&) {
    return Value(VarnSetting::varnSetting().appid);
}

Value tqGetLocalOrganizeInfo(script::CallContext&, const script::Args&) {
    const std::optional<QString> kind = TqConfig::organizationKey();
    const std::optional<std::int64_t> user = TqConfig::organizationUserId();
    return Value::map({{u"organizeType", kind ? Value(*kind) : Value()}, {u"userId", user ? Value(*user) : Value()}});
}

Value urlParams(script::CallContext&, const script::Args& a) {
    if (a[0].isNull()) return {};
    return getUrlParams(base::textForm(a[0]));
}

// Entries that only a browser build fills.
Value nothing(script::CallContext&, const script::Args&) {
    return {};
}

// ---- feedback and the host

// A text toast for 3 seconds: a colour (a colour value or its integer) as it is, "w" orange, "e" red, anything else
// grey.
Value tips(script::CallContext& context, const script::Args& a) {
    if (a[0].isNull()) return {};
    const QString text = base::textForm(a[0]);
    if (text.isEmpty()) return {};
    if (const auto colour = script::colourArgb(a[1]))
        VarnToast::showText(text, *colour);
    else
        context.tips(Value(text), a[1].isString() ? a[1].toString() : QString());
    return {};
}

QCoro::Task<Value> sendHostListen(script::CallContext& context, script::Args a) {
    script::CallContext* tipper = &context;
    QCoro::Task<Value> answer =
        ::sendHostListen(a[0], [tipper](const QString& warning) { tipper->tips(Value(warning), u"w"_s); });
    co_return co_await std::move(answer);
}

// This desktop has no code scanner: the failure shows as a grey tip, as any scanner failure does.
Value scanCode(script::CallContext& context, const script::Args&) {
    context.tips(Value(u"当前设备不支持扫码"_s), QString());
    return {};
}

// ---- platform: this client is a Windows desktop, so phone-only services answer with their fallback.

Value environment(script::CallContext&, const script::Args&) {
    return Value(environmentName());
}

Value isFalse(script::CallContext&, const script::Args&) {
    return Value(false);
}

Value isTrue(script::CallContext&, const script::Args&) {
    return Value(true);
}

Value emptyText(script::CallContext&, const script::Args&) {
    return Value(QString());
}

QCoro::Task<Value> screenBrightnessGet(script::CallContext&, script::Args) {
    QString error;
    const std::optional<double> level = platform::services().brightness->current(&error);
    if (!level) {
        TqNorm::printLog(Value(error));
        co_return Value();
    }
    co_return Value(*level);
}

QCoro::Task<Value> screenBrightnessSet(script::CallContext&, script::Args a) {
    const platform::Status status = platform::services().brightness->set(a[0].toDouble());
    if (!status) {
        TqNorm::printLog(Value(status.message));
        script::failCall(u"Failed to set brightness"_s);
    }
    co_return Value();
}

// A file name without folders or characters that file systems refuse; never empty.
QString cleanFileName(const QString& name) {
    QString out;
    for (const QChar c : name) {
        const bool refused = c.unicode() < 0x20 || QStringView(u"\\/:*?\"<>|").contains(c);
        out += refused ? u'_' : c;
    }
    while (out.startsWith(u'.'))
        out.remove(0, 1);
    return out.isEmpty() ? u"file"_s : out;
}

// Whether a folder lies in the temporary or the downloads folder, where downloads may go.
bool isDownloadFolder(const QString& folder) {
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    for (const QString& root :
         {platform::Program::temporaryFolder(), QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)}) {
        const QString base = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
        if (!base.isEmpty() && (path == base || path.startsWith(base + u'/'))) return true;
    }
    return false;
}

// The URL's body saved as "<microseconds>_<name>" in the folder (the temporary folder without one); its path, or
// the empty text. The client writes under a temporary name and puts the file in place only when it arrived whole.
QCoro::Task<Value> fileDown(script::CallContext& context, script::Args a) {
    QString folder = a[2].isNull() ? platform::Program::temporaryFolder() : base::textForm(a[2]);
    if (!folder.endsWith(u'/')) folder += u'/';
    if (!isDownloadFolder(folder)) {
        context.tips(Value(u"下载目录只能是临时目录或下载目录："_s + folder), u"e"_s);
        co_return Value(QString());
    }
    QDir().mkpath(folder);
    const QString path =
        folder + QString::number(TqNorm::timeGetUnix(std::nullopt, true)) + u'_' + cleanFileName(base::textForm(a[1]));
    platform::http::ClientOptions options;
    options.responseType = platform::http::ResponseType::Bytes;
    platform::http::Client client(options);
    const QString url = base::textForm(a[0]);
    // The indicator shows how much has arrived: half way while the length is unknown.
    const ToastWaitRef loading = VarnToast::loadingShow();
    QCoro::Task<platform::http::Response> download =
        client.download(url, path, [loading](qint64 received, qint64 total) {
            const double share = total > 0 ? double(received) / double(total) : 0.5;
            VarnToast::loadingUpdate(loading, QString::number(share, 'f', 2).toDouble());
        });
    const platform::http::Response response = co_await std::move(download);
    VarnToast::loadingClose(loading);
    // A failure, bad statuses included, shows its tip; another completed status yields no path without one.
    if (!response.ok()) {
        context.tips(Value(response.errorMessage), u"e"_s);
        co_return Value(QString());
    }
    co_return Value(response.status == 200 ? path : QString());
}

bool flagOn(const Value& v) {
    return v.isBool() && v.toBool();
}

// The picked files as maps: "name", "path", "data" (the bytes when read), "formFile" (only when asked: a file part
// for script requests), "size" and "stream" (when asked: the content read while it is uploaded).
QCoro::Task<Value> filePick(script::CallContext&, script::Args a) {
    auto picker = platform::services().filePicker;
    auto out = base::makeRef<base::List>();
    if (!picker) co_return Value(out);
    const bool formFile = flagOn(a[4]);
    const bool withStream = flagOn(a[3]);
    QStringList extensions;
    if (const base::List* list = a[5].asList())
        for (const Value& item : *list)
            extensions << base::textForm(item);
    platform::FilePickRequest request{.kind = platform::FilePicker::kindFromName(base::textForm(a[0])),
                                      .title = a[7].isNull() ? u"塔默生意"_s : base::textForm(a[7]),
                                      .extensions = extensions,
                                      .multiple = flagOn(a[1]),
                                      .readData = a[2].isNull() || flagOn(a[2]) || formFile};
    QCoro::Task<std::vector<platform::PickedFile>> picking = picker->pick(std::move(request));
    const std::vector<platform::PickedFile> files = co_await std::move(picking);
    for (const platform::PickedFile& file : files) {
        base::Map entry;
        entry.insert(u"name"_s, file.name);
        entry.insert(u"path"_s, file.path);
        entry.insert(u"data"_s, file.data ? byteListOf(*file.data) : Value());
        if (formFile)
            entry.insert(u"formFile"_s,
                         Value(base::Ref<base::HostObject>(new platform::http::FileValue(
                             platform::http::FilePart::fromBytes(file.data.value_or(QByteArray()), file.name)))));
        entry.insert(u"size"_s, static_cast<std::int64_t>(file.size));
        entry.insert(u"stream"_s,
                     withStream
                         ? Value(base::Ref<base::HostObject>(new platform::FileStreamValue(file.path, file.size)))
                         : Value());
        out->append(Value(base::makeRef<base::Map>(std::move(entry))));
    }
    co_return Value(out);
}

// The record is read once for each argument and kept for the run; it never holds the product key.
QCoro::Task<Value> deviceInfoGet(script::CallContext&, script::Args a) {
    static QHash<bool, Value> cache;
    const bool platformSpecific = a[0].isBool() && a[0].toBool();
    if (const auto it = cache.constFind(platformSpecific); it != cache.cend() && !it->isNull()) co_return *it;
    Value record = platform::services().deviceInfo->read(platformSpecific);
    cache.insert(platformSpecific, record);
    co_return record;
}

// Ends the process at once; the boxes write every change as it is made, and are closed first.
[[noreturn]] Value exitApp(script::CallContext&, const script::Args& a) {
    scriptBoxes().closeAll();
    platform::boxes().closeAll();
    std::exit(static_cast<int>(a[0].toInt()));
}

// The badge service is not waited for: its failure reaches the in-app log as an uncaught error.
void logUncaught(const platform::Status& status) {
    if (!status) TqNorm::printLog(Value(u"拦截到错误\r\n"_s + status.message + u"\r\n"_s), logColor::red);
}

Value badgeCountUpdate(script::CallContext&, const script::Args& a) {
    logUncaught(platform::services().badge->update(static_cast<int>(a[0].toInt())));
    return {};
}

Value badgeCountRemove(script::CallContext&, const script::Args&) {
    logUncaught(platform::services().badge->remove());
    return {};
}

QCoro::Task<Value> openUrl(script::CallContext&, script::Args a) {
    const QString text = a[0].toString();
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) script::failCall(u"FormatException: "_s + url.errorString() + u'\n' + text);
    if (platform::services().opener->openUrl(text)) co_return Value(true);
    TqNorm::printLog(Value(u"当前平台并不支持打开该url->"_s + text));
    co_return Value(false);
}

QCoro::Task<Value> fileOpen(script::CallContext&, script::Args a) {
    const QString path = a[0].toString();
    const platform::Status status = platform::services().opener->openFile(path);
    if (status) co_return Value(u"done"_s);
    co_return Value(u"there are some errors when open "_s + path + u"   HINSTANCE="_s + status.message);
}

// The icon of a Material or Font Awesome name, as component properties hold it; null for any other value.
Value icon(script::CallContext&, const script::Args& a) {
    const std::optional<kit::IconData> data = iconDataFromJson(a[0]);
    return data ? IconValue::make(*data) : Value();
}

constexpr const char* kBrowser = "[dynamic first = null, dynamic second = null, dynamic third = null]";

constexpr script::RoutineDef kProvided[] = {
    {"async", "dynamic function, dynamic callback, [dynamic arguments = null]", async},
    {"print", "dynamic value, [dynamic colour = null]", print},
    {"wait", "int milliseconds", nullptr, wait},
    {"showPrintLog", "[dynamic entries = null]", showPrintLog},
    {"tips", "dynamic value, [dynamic colour = null]", tips},
    {"icon", "dynamic name", icon},
    {"sendHostListen", "dynamic data", nullptr, sendHostListen},
    {"hasHostListen", "", isTrue},
    {"openUrl", "String url", nullptr, openUrl},
    {"environment", "", environment},
    {"environmentIsApp", "", isFalse},
    {"environmentIsDesktop", "", isTrue},
    {"environmentIsWeb", "", isFalse},
    {"environmentIsWebMobile", "", isFalse},
    {"storage", "[dynamic name = 'VarnDB']", storage},
    {"storageGet", "dynamic box, String key", storageGet},
    {"storageSet", "dynamic box, String key, dynamic value", storageSet},
    {"storageRemove", "dynamic box, dynamic key", storageRemove},
    {"storageClear", "dynamic box", storageClear},
    {"scanCode", "", scanCode},
    {"copyText", "dynamic text", copyText},
    {"getCopyText", "", getCopyText},
    {"getUrlParams", "[dynamic url = null]", urlParams},
    {"getUrlHref", kBrowser, nothing},
    {"getWebUserAgent", kBrowser, nothing},
    {"jumpWebUrl", kBrowser, nothing},
    {"fileDown", "dynamic url, dynamic fileName, [dynamic folder = null]", nullptr, fileDown},
    {"fileOpen", "String path", nullptr, fileOpen},
    {"filePick",
     "[dynamic type = 'image', dynamic allowMultiple = null, dynamic withData = null, dynamic withReadStream = null, "
     "dynamic formFile = null, dynamic allowedExtensions = null, dynamic unused = null, dynamic title = '塔默生意']",
     nullptr, filePick},
    {"exitApp", "[int code = 0]", exitApp},
    {"deviceInfoGet", "[dynamic platformSpecific = false]", nullptr, deviceInfoGet},
    {"screenBrightnessGet", "", nullptr, screenBrightnessGet},
    {"screenBrightnessSet", "double brightness", nullptr, screenBrightnessSet},
    {"badgeCountIsSupported", "", isFalse},
    {"badgeCountUpdate", "int count", badgeCountUpdate},
    {"badgeCountRemove", "", badgeCountRemove},
    {"weChatAppSDKInstalled", "", isFalse},
    {"weChatAppSDKSubscribeMsg", "dynamic appId, int scene, dynamic templateId, [dynamic reserved = null]", emptyText},
    {"weChatAppSDKPay",
     "dynamic appId, dynamic partnerId, dynamic prepayId, dynamic packageValue, dynamic nonceStr, int timeStamp, "
     "dynamic sign, [dynamic signType = null, dynamic extData = null]",
     isFalse},
    {"weChatAppSDKAuth", "String appId, String appSecret", nothing},
    {"weChatCGoldPlanInit", kBrowser, nothing},
    {"weChatCGoldPlanJump", kBrowser, nothing},
    {"tqGetAccessToken", "", tqGetAccessToken},
    {"tqGetUserInfo", "", tqGetUserInfo},
    {"tqGetAppId", "", tqGetAppId},
    {"tqGetLocalOrganizeInfo", "", tqGetLocalOrganizeInfo},
    {"oauthToken", "dynamic appId, dynamic service, dynamic level, dynamic token, [dynamic authorizer = null]", nullptr,
     oauthTokenRoutine},
};

} // namespace

platform::BoxStore& scriptBoxes() {
    std::unique_ptr<platform::BoxStore>& store = scriptBoxStore();
    if (!store) store = std::make_unique<platform::BoxStore>(platform::boxes().folder() + u"/scripts"_s);
    return *store;
}

void useScriptBoxes(std::unique_ptr<platform::BoxStore> store) {
    scriptBoxStore() = std::move(store);
}

const StaticTable& providedRoutines() {
    static const StaticTable table = [] {
        StaticTable out;
        const auto& entries = script::varnRunTimeLib();
        std::vector<script::RoutineDef> defs(std::begin(kProvided), std::end(kProvided));
        defs.insert(defs.end(), uiRoutineDefs().begin(), uiRoutineDefs().end());
        for (const script::RoutineDef& def : defs) {
            const QString name = QString::fromLatin1(def.name);
            const Value* declared = script::HostTable::instance().find(name);
            const Value routine(base::Ref<base::Function>(
                new script::HostFunction(name, script::Signature(def.signature), def.sync, def.async)));
            if (!declared) {
                out.emplace_back(name, routine);
                continue;
            }
            for (const script::HostEntry& e : entries)
                if (e.value.identical(*declared)) out.emplace_back(e.name, routine);
        }
        return out;
    }();
    return table;
}
