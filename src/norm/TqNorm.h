#pragma once
// The utility toolkit: the request wrapper of the platform's result-code protocol, the in-app log and the guarded
// start, time and colour helpers, and the JSON calls that never throw.
#include "base/Value.h"
#include "kit/text/TextInputType.h"
#include "norm/HttpResponse.h"
#include "norm/JsonParseStatus.h"
#include "norm/Log.h"
#include "norm/TimeRange.h"
#include "platform/HttpClient.h"

#include <QCoro/QCoroTask>

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class BuildContext;
template <class T> class Animation;
class Widget;
using WidgetRef = std::shared_ptr<const Widget>;
class ScrollController;
} // namespace kit

// Named options of TqNorm::showInputDialog.
struct InputDialogOptions {
    // Shows the cancel button and lets a tap outside close the dialog.
    bool allowCancel = true;
    // A multi-line field without length limit, where Enter does not close the dialog.
    bool allowMultiline = false;
    bool allowNullText = false;
    // Selects the whole text whenever the field gains or loses focus and after a chip is picked.
    bool autoSelectAll = true;
    QString cancelTitle = QStringLiteral("取消");
    QString confirmTitle = QStringLiteral("确定");
    QString data{};
    QString hintText{};
    kit::TextInputType keyboardType = kit::TextInputType::text();
    std::optional<int> maxLength{};
    QString quickInputTitle = QStringLiteral("便捷输入");
};

// Named options of TqNorm::httpRequest.
struct HttpRequestParams {
    // Called for every integer result code other than 200 with (answer, url, data, method); true: handled.
    using CallBackProcess = std::function<QCoro::Task<std::optional<bool>>(base::Value answer, QString url,
                                                                           base::Value data, QString method)>;

    std::optional<QString> type;
    base::Value data;
    platform::http::Client* client = nullptr;
    int connectTimeout = 50000;
    int receiveTimeout = 0;
    platform::http::ResponseType responseType = platform::http::ResponseType::Text;
    QString contentType = QStringLiteral("application/x-www-form-urlencoded");
    bool upload = false;
    platform::http::Progress onSendProgress;
    platform::http::Progress onReceiveProgress;
    bool showLoading = true;
    bool showErrTips = true;
    bool noInjection = false;
    bool autoParse = true;
    bool safeMode = false;
    bool forcedProhibitionPrintDebug = false;
    CallBackProcess tqCallBackProcess;
    // Cancelling it ends the request; a request its caller gave up on shows no tip.
    std::optional<platform::http::CancelToken> cancelToken;
};

class TqNorm {
public:
    using LogList = std::shared_ptr<const std::vector<Log>>;

    // --- Requests ---
    // Sends the request and reads the answer as the platform's envelope; never throws for HTTP or transport
    // failures. Results: the envelope's data for code 200, an HttpRequestData for failures in safe mode, the
    // Response when autoParse is false, null otherwise.
    static QCoro::Task<base::Value> httpRequest(QString url, HttpRequestParams params = {});

    static std::function<QCoro::Task<void>()> reLoginHandler;
    static std::shared_ptr<platform::http::Interceptor> httpInterceptor;
    static bool printHttpRequest;
    static bool disableLoading;
    // Keeps loading indicators off while the result lives. Each waiting page holds its own, so the first page to
    // end its wait does not switch them back on for the others.
    [[nodiscard]] static std::shared_ptr<void> holdLoadingOff();
    // True while `disableLoading` is set or a hold lives.
    static bool loadingSuppressed();
    // The shared default client, created on first use.
    static platform::http::Client& defaultClient();

    static JsonParseStatus jsonDecodeTry(QStringView text);
    static JsonParseStatus jsonEncodeTry(const base::Value& value);

    // --- In-app log ---
    static void printLog(const base::Value& value, std::uint32_t color = logColor::blue);
    // The program's print routine: a black entry.
    static void print(const base::Value& value);
    // An error no other code caught: a red entry.
    static void reportUncaught(const QString& error, const QString& stackTrace = {});
    static void reportUncaught(std::exception_ptr error);
    static std::int64_t printErrMaxNum;
    // The published list, newest first; every change publishes a new list.
    static LogList printLogList();
    // Listeners are told of every published list; the id removes them.
    static int addPrintLogListener(std::function<void(const LogList&)> listener);
    static void removePrintLogListener(int id);
    // Empties the log (tests and the viewer's clear action).
    static void clearPrintLog();
    // Opens the full-window log viewer on the given entries, or on the log as it is now.
    static void showPrintLog(std::optional<LogList> entries = std::nullopt);
    // The lazily built, bottom-anchored list of entries that the viewer shows, newest at the bottom.
    static kit::WidgetRef getPrintLogWidgetFromLogData(std::optional<LogList> entries = std::nullopt);
    // One scroll controller for every log viewer.
    static std::shared_ptr<kit::ScrollController> printWindowsScrCtr();

    // Starts the application inside the guarded start: Qt messages and prints go to the log, uncaught errors of
    // the root and of spawned tasks go to it in red.
    static void run(const std::function<void()>& root);
    // Runs a task that nobody awaits; its failure goes to the log in red.
    static void spawn(QCoro::Task<void> task);

    // --- Time, colour and file helpers ---
    static std::vector<std::int64_t> timeGetRange(TimeRange range);
    static QString timeHandleDate(const QDateTime& time);
    static std::int64_t timeUnix(const std::optional<QDateTime>& time = std::nullopt);
    static std::int64_t timeGetUnix(const std::optional<QDateTime>& time = std::nullopt, bool micro = false);
    static QCoro::Task<void> wait(std::int64_t milliseconds);
    // ARGB of a number whose lowest byte is red, then green, then blue.
    static std::uint32_t hexColor(std::int64_t number);
    static QString fileByteToString(std::int64_t bytes);

    // --- Prompts and dialogs ---
    // Each shows above every page and only its own buttons close it; one that goes away unanswered answers as
    // cancelled. The password dialog: letters and digits only, hidden; the empty text when cancelled.
    static QCoro::Task<QString> showPasswordDialog(bool allowCancel = true, int pwdLengthMax = 30,
                                                   QString title = QStringLiteral("请校验密码"));
    // The six-digit PIN on the keypad; the empty text when cancelled.
    static QCoro::Task<QString> showPasswordNumDialog();
    // The server's choice dialog over the answer's "message" and "data" entries: a copy of the picked entry, or
    // null when it closed without a pick.
    static QCoro::Task<base::Value> showNetDialog(base::Value answer);
    // The message box: the label of the pressed button. No labels means "知道了"; `disabledTime` holds per label
    // the seconds it stays disabled.
    static QCoro::Task<QString> showDialog(std::optional<QString> message,
                                           std::optional<QStringList> action = std::nullopt,
                                           std::optional<std::vector<int>> disabledTime = std::nullopt,
                                           QString title = QStringLiteral("塔默生意"));

    // The text input dialog on the navigator of `context`: a titled field with quick-input chips (maps with "title"
    // and "value", or values whose text is both), cancel and confirm. The confirmed text, or nothing when cancelled.
    static QCoro::Task<std::optional<QString>> showInputDialog(kit::BuildContext& context, base::Value quickInputs,
                                                               QString title, InputDialogOptions options = {});
    // The entrance and exit of dialogs: a fade with a slide up from 30 % of the content's height, elastic coming in.
    static kit::WidgetRef buildDialogTransitions(kit::BuildContext& context,
                                                 const std::shared_ptr<kit::Animation<double>>& animation,
                                                 const kit::WidgetRef& child);

    // --- Code views ---
    // A Code 128 barcode (code set B) of the data; characters it cannot hold go to `onError` after a log print.
    static kit::WidgetRef showBarcode(const QString& data, double barHeight = 100,
                                      std::function<void(const QString&)> onError = {}, double lineWidth = 2,
                                      bool withText = false);
    // A QR code of the data. `errorCorrectionLevel` is the standard's indicator (1 L, 0 M, 3 Q, 2 H); `version` 1 to
    // 40 or -1 for the smallest; no padding means 10 on every side; no size means the space given.
    static kit::WidgetRef showQRcode(const QString& data, std::uint32_t backgroundColor = 0xFFFFFFFF,
                                     int errorCorrectionLevel = 1, std::uint32_t foregroundColor = 0xFF000000,
                                     std::optional<double> padding = std::nullopt,
                                     std::optional<double> size = std::nullopt, int version = -1);
};
