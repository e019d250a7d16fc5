/*
 * Exports a table or a list as a spreadsheet file by way of the server and the browser. Both entry
 * points are coroutines that evaluate the data source's address, ask the user for a file type,
 * post the request and open the address of the finished file. The list path first asks the server
 * whether the list can be exported and may offer extra columns to tick. Dialogs share their state
 * with the waiting coroutine through shared pointers and shared values. Each step can end the run
 * early, by cancelling, a bad address or a failed reply.
 */
#include "component/widget/DataDown.h"

#include "base/TextForm.h"
#include "component/staticConst/Icons.h"
#include "component/widget/DataDownAddress.h"
#include "engine/AppT.h"
#include "engine/ComponentTree.h"
#include "engine/DataSourceT.h"
#include "engine/VarnToast.h"
#include "kit/material/Dialogs.h"
#include "kit/material/ListTile.h"
#include "kit/navigation/Navigator.h"
#include "kit/scroll/ScrollView.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"
#include "norm/StatefulBuilderNorm.h"
#include "platform/Services.h"
#include "platform/Settings.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;
using data_down::ExportAddress;

namespace {

const QString kBadAddress = u"数据源未配置符合规范的接口url"_s;
const QString kNoBrowser = u"当前环境无法通过浏览器下载表格，请重试"_s;
const QString kNoListExport = u"当前列表页面不支持导出下载"_s;
const QString kNotShown = u"应用尚未显示，无法打开导出窗口"_s;
// Ends in a colon because the refused address is appended to it.
const QString kNotWebAddress = u"导出文件的下载地址不是网页地址，未打开："_s;

constexpr kit::Color kGreen{0xFF4CAF50};
constexpr kit::Color kBlue{0xFF2196F3};
constexpr kit::Color kGrey{0xFF9E9E9E};

void redTip(const QString& text) {
    VarnToast::showText(text, VarnToast::kRed);
}

// An application passed in wins; otherwise it is found from the data source. The lookup can return
// something that is not an AppT, and the result is then null. The static cast is sound because the
// dynamic cast has already proved the type.
std::shared_ptr<AppT> applicationOf(std::shared_ptr<AppT> app, const std::shared_ptr<DataSourceT>& dataSource) {
    if (app || !dataSource) return app;
    auto* found = dynamic_cast<AppT*>(componentGetAppOrPage(dataSource.get()));
    return found ? std::static_pointer_cast<AppT>(found->shared_from_this()) : nullptr;
}

// Null when there is no application, no navigator key or no current context, so callers need just
// one test.
kit::BuildContext* navigatorContext(const std::shared_ptr<AppT>& app) {
    return app && app->navigatorKey ? app->navigatorKey->currentContext() : nullptr;
}

// The evaluated address, or none after the red tip.
QCoro::Task<std::optional<ExportAddress>> exportAddressOf(std::shared_ptr<DataSourceT> dataSource) {
    // An unset url is evaluated as an empty text and then has to pass the same parsing as others.
    QCoro::Task<QString> evaluating = DataSourceT::exec(dataSource, dataSource->url.value_or(QString()));
    const QString text = co_await std::move(evaluating);
    std::optional<ExportAddress> address = data_down::parseExportAddress(text);
    if (!address) redTip(kBadAddress);
    co_return address;
}

// The arguments are taken by value so that they live in the coroutine's frame while the request is
// under way.
QCoro::Task<DataSourceReply> send(std::shared_ptr<DataSourceT> dataSource, Value body, QString method, QString url) {
    DataSourceRequestArgs args;
    args.params = std::move(body);
    args.method = method;
    args.url = url;
    QCoro::Task<DataSourceReply> fetching = DataSourceT::fetch(std::move(dataSource), std::move(args));
    co_return co_await std::move(fetching);
}

// Asks whether the browser can take web addresses, then hands it the file's address.
void openDownload(const QString& url) {
    platform::Opener& opener = *platform::services().opener;
    // The question is put with the configured host, not with the file's address, so it tells
    // whether web addresses can be opened at all. The file's own address is checked next, before
    // it goes to the opener.
    if (!opener.canOpenUrl(platform::settings().agencyHost(0))) {
        redTip(kNoBrowser);
        return;
    }
    if (!data_down::isWebAddress(url)) {
        redTip(kNotWebAddress + url);
        return;
    }
    if (!opener.openUrl(url)) redTip(kNoBrowser);
}

// True only when the user chose to continue. Without a navigator context it shows a tip and
// returns false, which callers treat like a cancel.
QCoro::Task<bool> showModalBox(std::shared_ptr<AppT> app, QString title, kit::WidgetBuilder content) {
    using namespace kit;
    BuildContext* context = navigatorContext(app);
    if (!context) {
        redTip(kNotShown);
        co_return false;
    }
    auto shown = showDialog(*context, {.builder = [title, content](BuildContext& dialogContext) -> WidgetRef {
        // Holds dialogContext by reference, so it may only run while the dialog's context exists.
        // Without a navigator it does nothing.
        const auto closeWith = [&dialogContext](bool choice) {
            if (auto* navigator = Navigator::maybeOf(dialogContext)) navigator->pop(RouteResult(choice));
        };
        return make<AlertDialog>(
            {.title = make<Text>({.data = title, .style = TextStyle{.fontSize = 30, .fontWeight = FontWeight::bold()}}),
             .content = content(dialogContext),
             .actions = {make<TextButton>({.autofocus = true,
                                           .onPressed = [closeWith] { closeWith(false); },
                                           .child = make<Text>({.data = u"取消导出"_s})}),
                         make<TextButton>(
                             {.onPressed = [closeWith] { closeWith(true); },
                              .child = make<Text>(
                                  {.data = u"继续导出"_s, .style = TextStyle{.fontWeight = FontWeight::bold()}})})},
             .scrollable = true});
    }});
    const RouteResult closed = co_await shown;
    // The pointer form of any_cast gives null instead of throwing when the result holds no bool.
    // The cancel button yields false, the continue button true, and a dialog closed without a
    // choice gives null and so counts as false.
    const bool* choice = std::any_cast<bool>(&closed);
    co_return choice && *choice;
}

// The fix text is both shown on the tile and sent to the server as the chosen type; it also
// identifies the chosen tile.
struct FileKind {
    QString fix;
    QString description;
    const char* icon;
};

const FileKind kFileKinds[] = {
    {u"xlsx"_s, u"高版本excel"_s, "fa_fileExcel"},
    {u"xls"_s, u"低版本excel"_s, "fa_fileExcel"},
    {u"csv"_s, u"文本格式"_s, "fa_fileCsv"},
};

// The border is one unit wide in both states and merely turns white when not chosen, so picking a
// tile does not shift the layout.
kit::WidgetRef fileKindTile(const FileKind& kind, bool chosen, std::function<void()> onTap) {
    using namespace kit;
    const WidgetRef column = make<Column>(
        {.mainAxisSize = MainAxisSize::min,
         .children = {
             make<Icon>({.icon = iconDataFromJson(Value(QString::fromLatin1(kind.icon))), .size = 50, .color = kGreen}),
             make<Text>({.data = kind.fix, .style = TextStyle{.fontSize = 20, .fontWeight = FontWeight::bold()}}),
             make<Text>({.data = kind.description, .style = TextStyle{.color = kGrey}})}});
    return make<TapTarget>(
        {.onActivate = std::move(onTap),
         .child =
             make<Container>({.padding = EdgeInsets::all(10),
                              .decoration = BoxDecoration{.border = Border::all(chosen ? kGreen : Color(0xFFFFFFFF), 1),
                                                          .borderRadius = BorderRadius::circular(4)},
                              .child = column})});
}

// The string is shared with the coroutine that opened the dialog. A tap replaces its text inside
// refresh, which has the tiles built again with the new one marked.
kit::WidgetRef fileKindChooser(std::shared_ptr<QString> chosen) {
    using namespace kit;
    return make<StatefulBuilderNorm>(
        {.builder = [chosen](BuildContext&, const NormRefresh& refresh) -> WidgetRef {
             WidgetList tiles;
             for (const FileKind& kind : kFileKinds)
                 tiles.push_back(fileKindTile(kind, *chosen == kind.fix, [chosen, refresh, fix = kind.fix] {
                     refresh([chosen, fix] { *chosen = fix; });
                 }));
             return make<Wrap>({.spacing = 10, .runSpacing = 10, .children = std::move(tiles)});
         },
         .call = std::make_shared<StatefulBuilderNormCall>()});
}

// Edits the option's map in place: a copy of a Value shares its map, so a tick made here is seen
// by the code that later sends the options. An entry that is not a map shows as an empty box.
kit::WidgetRef optionTile(const Value& option, const NormRefresh& refresh) {
    using namespace kit;
    base::Map* map = option.asMap();
    if (!map) return make<SizedBox>({});
    data_down::settleExportOption(*map);
    // In the map 1 stands for ticked, and the handler below writes 2 for unticked. Unticking
    // passes false, stores 2, and the next build finds 2 unequal to 1 and clears the box.
    const bool ticked = map->value(u"value"_s) == Value(1);
    const bool disabled = map->value(u"disabled"_s) == Value(1);
    std::function<void(std::optional<bool>)> onChanged;
    if (!disabled)
        onChanged = [option, refresh](std::optional<bool> v) {
            refresh([option, v] { option.asMap()->insert(Value(u"value"_s), Value(v.value_or(false) ? 1 : 2)); });
        };
    WidgetRef tile = make<CheckboxListTile>(
        {.value = ticked,
         .activeColor = disabled ? kGrey : kBlue,
         .tile = {.title = make<Text>({.data = base::textForm(map->value(u"name"_s))}),
                  .subtitle = disabled ? make<Text>({.data = u"该选项无法自定义"_s}) : WidgetRef{},
                  .tileColor = Color(0xFFFFFFFF)},
         .onChanged = std::move(onChanged)});
    // A disabled option has no handler and also ignores the pointer, so its stored value stays as
    // it was settled.
    return disabled ? make<IgnorePointer>({.child = std::move(tile)}) : tile;
}

kit::WidgetRef exportOptions(Value options) {
    using namespace kit;
    return make<Column>(
        {.mainAxisSize = MainAxisSize::min,
         .crossAxisAlignment = CrossAxisAlignment::start,
         .children = {
             make<Text>({.data = u"不勾选则不导出对应的扩展数据列。"_s}),
             make<Flexible>({.child = make<StatefulBuilderNorm>(
                                 {.builder = [options](BuildContext&, const NormRefresh& refresh) -> WidgetRef {
                                      WidgetList tiles;
                                      // Needs options to be a list, as asList is used without a
                                      // test; downListData checks this before it opens the dialog.
                                      for (const Value& option : *options.asList())
                                          tiles.push_back(optionTile(option, refresh));
                                      return make<SingleChildScrollView>(
                                          {.child = make<Column>(
                                               {.mainAxisSize = MainAxisSize::min, .children = std::move(tiles)})});
                                  },
                                  .call = std::make_shared<StatefulBuilderNormCall>()})})}});
}

} // namespace

QCoro::Task<std::optional<QString>> DataDown::getExportFileType(std::shared_ptr<AppT> app) {
    // Continuing without tapping a tile returns xlsx. Cancelling returns no value, which is how
    // callers tell it from a choice.
    auto chosen = std::make_shared<QString>(u"xlsx"_s);
    QCoro::Task<bool> asking = showModalBox(std::move(app), u"选择导出类型"_s,
                                            [chosen](kit::BuildContext&) { return fileKindChooser(chosen); });
    if (!co_await std::move(asking)) co_return std::nullopt;
    co_return *chosen;
}

QCoro::Task<void> DataDown::downTableData(std::shared_ptr<AppT> app, std::shared_ptr<DataSourceT> dataSource,
                                          Value condition) {
    if (!dataSource) co_return;
    app = applicationOf(std::move(app), dataSource);
    QCoro::Task<std::optional<ExportAddress>> evaluating = exportAddressOf(dataSource);
    const std::optional<ExportAddress> address = co_await std::move(evaluating);
    if (!address) co_return;
    QCoro::Task<std::optional<QString>> choosing = getExportFileType(app);
    const std::optional<QString> fix = co_await std::move(choosing);
    if (!fix) co_return;
    // The address kind decides how the reply is read. For kStatementExp it is a map whose url
    // entry is the file's address; otherwise the reply's text is turned into an address by
    // excelDownloadUrl.
    const bool link = address->kind() == QLatin1StringView(data_down::kStatementExp);
    QCoro::Task<DataSourceReply> sending = send(dataSource, data_down::tableExportBody(*address, condition, *fix),
                                                u"post"_s, data_down::tableExportUrl(*address));
    const DataSourceReply reply = co_await std::move(sending);
    if (!reply.ok) co_return;
    if (link) {
        const base::Map* map = reply.data.asMap();
        openDownload(map ? base::textForm(map->value(u"url"_s)) : QString());
    } else {
        openDownload(data_down::excelDownloadUrl(*address, base::textForm(reply.data)));
    }
}

QCoro::Task<void> DataDown::downListData(std::shared_ptr<AppT> app, std::shared_ptr<DataSourceT> dataSource,
                                         Value condition) {
    if (!dataSource) co_return;
    app = applicationOf(std::move(app), dataSource);
    QCoro::Task<std::optional<ExportAddress>> evaluating = exportAddressOf(dataSource);
    const std::optional<ExportAddress> address = co_await std::move(evaluating);
    if (!address) co_return;
    QCoro::Task<DataSourceReply> asking =
        send(dataSource, data_down::listSupportQuery(*address), u"get"_s, data_down::listSupportUrl(*address));
    const DataSourceReply support = co_await std::move(asking);
    // A failed support query stops the export before any dialog appears.
    if (!support.ok) {
        VarnToast::showText(kNoListExport, VarnToast::kOrange);
        co_return;
    }
    // Points into support.data, so support has to stay alive and unchanged through the waits
    // below; as a const local of the coroutine it does.
    const base::Map* supportMap = support.data.asMap();
    const Value supportId = supportMap ? supportMap->value(u"id"_s) : Value();
    // The body grows in three steps: the start here, the ticked options if the server offered any,
    // and the support id with the file type at the end.
    Value body = data_down::listDownloadStart(*address, condition);
    const Value options = supportMap ? supportMap->value(u"export_option"_s) : Value();
    if (options.isList()) {
        const QString title =
            base::textForm(supportMap->value(u"export_support_name"_s)) + u"列表还有些扩展数据可供选择下载。"_s;
        QCoro::Task<bool> confirming =
            showModalBox(app, title, [options](kit::BuildContext&) { return exportOptions(options); });
        if (!co_await std::move(confirming)) co_return;
        // Must come after the dialog closes, because the ticks were written into these same option
        // maps while it was open.
        data_down::addExportOptions(body, options);
    }
    QCoro::Task<std::optional<QString>> choosing = getExportFileType(app);
    const std::optional<QString> fix = co_await std::move(choosing);
    if (!fix) co_return;
    data_down::addListDownloadEnd(body, *address, supportId, *fix);
    QCoro::Task<DataSourceReply> sending =
        send(dataSource, std::move(body), u"post"_s, data_down::listDownloadUrl(*address));
    const DataSourceReply reply = co_await std::move(sending);
    if (!reply.ok) co_return;
    const base::Map* map = reply.data.asMap();
    // A reply that is not a map gives an empty address, which openDownload then puts through its
    // usual checks.
    openDownload(map ? base::textForm(map->value(u"url"_s)) : QString());
}
