/*
 * Takes the text of one scanned code and acts on its form. doScanCode runs scanAndOpen, which asks
 * the device in the shared codeScannerDevice() slot for the text and then tries a varn link, an
 * application address and a JSON device code, in that order. An address is fetched and run by
 * openAppAddress; a device code becomes a host message for QoVarn. Failures end in doScanCode, so
 * its callers get null instead of an exception.
 */
#include "host/uitls/CodeScanner.h"

#include "base/Uncaught.h"
#include "engine/AppShell.h"
#include "engine/AppT.h"
#include "engine/Component.h"
#include "engine/VarnToast.h"
#include "host/services/QoVarn.h"
#include "norm/HttpResponse.h"
#include "norm/TqNorm.h"
#include "platform/Settings.h"

#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>
#include <QtGui/QImage>

// Has to stand before the ZXing include: it makes Result::text() return a UTF-8 std::string, which
// readCodeFromImage hands to fromStdString.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A type of its own, so that doScanCode can answer a missing device with a tip and merely log
// other failures.
struct NoScannerError : std::runtime_error {
    NoScannerError()
        : std::runtime_error("no code scanner on this device") {}
};

void redTip(const QString& text) {
    TqNorm::print(text);
    VarnToast::showText(text, VarnToast::kRed);
}

QString settingOf(const char* key) {
    return platform::settings().value(QString::fromLatin1(key));
}

// Full addresses in a code run their scripts, so only the platform's own hosts may serve them.
bool platformHost(const QUrl& url) {
    const QString domain = settingOf(platform::keys::platformDomain).toLower();
    const QString host = url.host().toLower();
    const QString bucketHost = QUrl(settingOf(platform::keys::bucketBaseUrl)).host().toLower();
    // The dot keeps the match on whole labels: with the domain "example.com", "a.example.com"
    // passes and "badexample.com" does not. An empty host is refused first, since it would
    // otherwise equal the bucket host when that setting is not filled in.
    return !host.isEmpty() && (host == domain || host.endsWith(u'.' + domain) || host == bucketHost);
}

QCoro::Task<void> openAppAddress(QString text) {
    const QUrl address(text);
    const QUrlQuery query(address);
    if (!query.hasQueryItem(u"appKey"_s)) co_return;
    const QString appKey = query.queryItemValue(u"appKey"_s, QUrl::FullyDecoded);
    const bool full = appKey.startsWith(u"http"_s);
    const QString name = full ? u"瓦恩应用"_s : appKey.section(u'/', -1);
    if (full && !platformHost(QUrl(appKey))) {
        TqNorm::print(u"扫码: 不是平台的地址 "_s + appKey);
        redTip(u"加载 "_s + name + u" 失败"_s);
        co_return;
    }
    // A relative key is joined to the bucket address as it stands, with no slash added, so one of
    // the two has to supply it.
    const QString url = (full ? QString() : settingOf(platform::keys::bucketBaseUrl)) + appKey + u"?time="_s +
                        QString::number(TqNorm::timeGetUnix());
    HttpRequestParams params;
    params.type = u"get"_s;
    params.showLoading = true;
    params.autoParse = false;
    const base::Value reply = co_await TqNorm::httpRequest(url, std::move(params));
    const auto* response = reply.asObject<HttpResponse>();
    // A missing response or a status other than 200 is decoded as an empty text, so the one check
    // below answers a failed request, broken JSON and JSON that is not a map with the same tip.
    const JsonParseStatus json = TqNorm::jsonDecodeTry(
        response && response->response.status == 200 ? QString::fromUtf8(response->response.body) : QString());
    if (json.success != true || !json.data.isMap()) {
        redTip(u"加载 "_s + name + u" 失败"_s);
        co_return;
    }
    // The application receives the whole query of the scanned address as texts, appKey included.
    base::Value parameters = base::Value::map();
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
        parameters.asMap()->insert(key, base::Value(value));
    // Named, not temporaries of the awaited call: GCC 12 destroys those twice.
    const std::optional<QString> initialRoute;
    const std::shared_ptr<AppT> app = co_await Component::runApp(json.data, parameters, initialRoute, full);
    if (!app) {
        redTip(u"解析 "_s + name + u" 失败"_s);
        co_return;
    }
    // Looked up only after the awaits, as the navigator may have changed meanwhile. The throw is
    // caught and logged in doScanCode. The route's lambda holds app by shared pointer, which keeps
    // it alive for later builds of the page.
    auto* navigator = AppShell::appShellRootNavigatorKey ? AppShell::appShellRootNavigatorKey->currentState() : nullptr;
    if (!navigator || !navigator->mounted()) throw std::runtime_error("no root navigator");
    // The page is only shown; nobody waits for it to close.
    (void)navigator->push(CustomMaterialPageRoute([app](kit::BuildContext&) { return app->build(); }));
}

// The host message for a device code; null for codes of other types. Built outside a coroutine: GCC 12
// mishandles initializer lists in coroutine frames.
base::Value deviceCodeMessage(const base::Value& code) {
    const base::Value type = code.get(u"type");
    if (type == base::Value(1))
        return base::Value::map(
            {{u"msg"_s, u"wm_varn_loadapp"_s},
             {u"appName"_s, u"门店设备管理"_s},
             {u"initPage"_s, u"/add_edit/"_s},
             {u"arguments"_s, base::Value::map({{u"type"_s, 1}, {u"goType"_s, 2}, {u"params"_s, code}})}});
    // Type 1 passes the whole code on as params; type 2 passes on its access_token alone.
    if (type == base::Value(2))
        return base::Value::map(
            {{u"msg"_s, u"wm_varn_loadapp"_s},
             {u"appName"_s, u"收银机登录"_s},
             {u"initPage"_s, u"/login/"_s},
             {u"arguments"_s,
              base::Value::map({{u"goType"_s, 2},
                                {u"params"_s, base::Value::map({{u"access_token"_s, code.get(u"access_token")}})}})}});
    return base::Value();
}

QCoro::Task<base::Value> scanAndOpen() {
    // Holding a shared pointer keeps the scanner alive during the await, even if the slot is given
    // another one.
    const std::shared_ptr<CodeScannerDevice> device = codeScannerDevice();
    if (!device) throw NoScannerError();
    const QString text = co_await device->scan();
    if (text.startsWith(u"varn://"_s)) {
        std::optional<base::Value> noArguments;
        const kit::RouteResult result = co_await AppShell::appShellPushOpenApp(text, std::move(noArguments));
        // The pointer form of any_cast gives null instead of throwing when the page was closed
        // with no value or one of another type.
        const auto* v = std::any_cast<base::Value>(&result);
        co_return v ? *v : base::Value();
    }
    if (text.startsWith(u"http"_s) && text.contains(u"varn"_s) && text.contains(u"appKey="_s)) {
        co_await openAppAddress(text);
        co_return base::Value();
    }
    const JsonParseStatus json = TqNorm::jsonDecodeTry(text);
    if (json.success != true || !json.data.isMap()) co_return base::Value();
    HostListen listen{deviceCodeMessage(json.data)};
    if (!listen.data.isNull()) co_await QoVarn::it().varnCallback(std::move(listen));
    co_return base::Value();
}

} // namespace

std::shared_ptr<CodeScannerDevice>& codeScannerDevice() {
    static std::shared_ptr<CodeScannerDevice> device;
    return device;
}

QString readCodeFromImage(const QImage& image) {
    if (image.isNull()) return {};
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // The view borrows the pixels, so grey must outlive it. The row length is passed because
    // QImage pads rows to four bytes: a width of 101 takes 104 bytes a row.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    return result.isValid() ? QString::fromStdString(result.text()) : QString();
}

QCoro::Task<QString> ImageCodeScanner::scan() {
    const QString text = readCodeFromImage(QImage(imagePath_));
    // A picture that cannot be loaded ends here too, as its null image also reads as an empty
    // text.
    if (text.isEmpty()) throw std::runtime_error("no code found in the image");
    co_return text;
}

QCoro::Task<base::Value> doScanCode() {
    bool noScanner = false;
    try {
        co_return co_await scanAndOpen();
    } catch (const NoScannerError&) {
        noScanner = true;
    } catch (...) {
        TqNorm::print(u"扫码: "_s + base::describeError(std::current_exception()));
    }
    if (noScanner) redTip(u"该设备暂不支持扫码!"_s);
    co_return base::Value();
}

QCoro::Task<void> showPushConfig() {
    redTip(u"消息推送只能在手机APP里设置"_s);
    co_return;
}

void registerScanCallbacks(VarnTable& table) {
    table[u"wm_personal_center_scan"_s] = [](base::Value) -> QCoro::Task<base::Value> {
        co_return co_await doScanCode();
    };
    table[u"wm_push_config"_s] = [](base::Value) -> QCoro::Task<base::Value> {
        co_await showPushConfig();
        co_return base::Value();
    };
}
