/*
 * Holds the state of a paged, sortable table and changes it in response to page loads, sorting,
 * column drags and text measurement. `make` builds a table from a setup, and `loadPage` later
 * replaces its columns, rows and page figures from a reply, or leaves the load to a script handler
 * when the table was made without a data source. The measure methods only record the sizes that
 * texts need; `applyFitting` and `fitColumn` turn those records into the sizes in use. Changes
 * reach the view through `rebuild`.
 */
#include "component/middleWidget/DataTableM.h"

#include "base/Clock.h"
#include "base/TextForm.h"
#include "engine/ComponentTypeError.h"
#include "engine/DataSourceT.h"
#include "engine/KeyCodec.h"
#include "engine/RunTimeLib.h"
#include "kit/scroll/LinkedScrollControllerGroup.h"
#include "kit/text/TextPainter.h"
#include "norm/TqNorm.h"

#include <cmath>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;
using base::Value;

// The table's own names, with the paging names that every paged component shares.
Value defaultTableKeyNexus() {
    const base::Map& paging = defaultPageNexus();
    return Value::map({{u"headerKey"_s, u"key"_s},
                       {u"headerTitle"_s, u"title"_s},
                       {u"headerOrder"_s, u"order"_s},
                       {u"headerWidth"_s, u"width"_s},
                       {u"groupXStart"_s, u"xStart"_s},
                       {u"groupYStart"_s, u"yStart"_s},
                       {u"groupXEnd"_s, u"xEnd"_s},
                       {u"groupYEnd"_s, u"yEnd"_s},
                       {u"groupTitle"_s, u"title"_s},
                       {u"currentPage"_s, paging.value(u"currentPage")},
                       {u"maxPage"_s, paging.value(u"maxPage")},
                       {u"pageRowNum"_s, paging.value(u"pageRowNum")},
                       {u"orderKey"_s, u"sort_field"_s},
                       {u"orderType"_s, u"sort_type"_s}});
}

namespace {

// A null list gives no columns, while any other value that is no list throws. Null elements are
// let through to `TableHead::fromJson`; elements of another kind throw.
std::vector<TableHead> tableColumnsOf(const Value& keyNexus, const Value& list) {
    if (!list.isNull() && !list.isList()) throwValueTypeError(list, u"List<dynamic>?"_s);
    std::vector<TableHead> out;
    if (const base::List* l = list.asList())
        for (const Value& e : *l) {
            if (!e.isNull() && !e.isMap()) throwValueTypeError(e, u"Map<String, dynamic>?"_s);
            out.push_back(TableHead::fromJson(keyNexus, e));
        }
    return out;
}

std::optional<HeaderGroupList> tableGroupsOf(const Value& keyNexus, const Value& list) {
    // Null stays distinct from an empty list: the first means no group data at all, the second
    // gives a present but empty list.
    if (list.isNull()) return std::nullopt;
    if (!list.isList()) throwValueTypeError(list, u"List<dynamic>?"_s);
    HeaderGroupList out;
    for (const Value& e : *list.asList()) {
        if (!e.isNull() && !e.isMap()) throwValueTypeError(e, u"Map<String, dynamic>?"_s);
        out.push_back(std::make_shared<HeaderGroupData>(HeaderGroupData::fromJson(keyNexus, e)));
    }
    return out;
}

// The name keyNexus gives a paging or sort entry; a table with a map of its own that lacks it uses the default.
QString tableNexusName(const Value& keyNexus, const QString& name) {
    const Value v = keyNexus.isMap() ? keyNexus.asMap()->value(name) : Value();
    // An entry that is present but is no text is treated like a missing one and gives way to the
    // default name.
    if (v.isString()) return v.toString();
    return defaultTableKeyNexus().asMap()->value(name).toString();
}

std::optional<std::int64_t> replyCount(const base::Map& attach, const QString& name) {
    const Value v = attach.value(name);
    if (v.isNull()) return std::nullopt;
    if (!v.isInt()) throwValueTypeError(v, u"int?"_s);
    return v.toInt();
}

// Reads a number through its text form, so 42 and "42" both give 42. A row that is no map, a
// missing or null entry and text that does not parse give no value, which leaves the default to
// the caller.
std::optional<double> tableRowNumber(const Value& row, QStringView key) {
    const base::Map* m = row.asMap();
    const Value* v = m ? m->find(key) : nullptr;
    if (!v || v->isNull()) return std::nullopt;
    return base::doubleTryParse(base::textForm(*v));
}

double laidOutText(const kit::TextStyle& style, const QString& text, bool width) {
    kit::TextPainter tp({.text = kit::InlineSpan(kit::TextSpan{.text = text, .style = style})});
    // The painter has no size until it has been laid out.
    tp.layout();
    return width ? tp.width() : tp.height();
}

} // namespace

// The three horizontal controllers come from one group and so scroll together, which keeps the
// header, the body and the bottom zone aligned. The group has to exist before the first
// `addAndGet`.
DataTableM::DataTableM()
    : horizontalGroup(std::make_unique<kit::LinkedScrollControllerGroup>())
    , controlTopHeadX(horizontalGroup->addAndGet())
    , controlBodyCenterX(horizontalGroup->addAndGet())
    , controlBodyBottomX(horizontalGroup->addAndGet())
    , verticalController(std::make_shared<kit::ScrollController>())
    , key(kit::uniqueKey()) {}

DataTableM::~DataTableM() = default;

// Fills absent settings with defaults and throws on values of the wrong kind; the table is handed
// out only when everything has been read. The key names must be settled before the columns and
// groups, which are read through them.
std::shared_ptr<DataTableM> DataTableM::make(DataTableSetup s) {
    std::shared_ptr<DataTableM> v(new DataTableM);
    v->currentPage = s.currentPage;
    v->maxPage = s.maxPage;
    v->orderKey = s.orderKey;
    v->orderType = s.orderType;
    v->headerDefaultHeight = s.headerDefaultHeight.value_or(30);
    v->rowDefaultHeight = s.rowDefaultHeight.value_or(30);
    v->counts = s.counts;
    v->pageRowNum = s.pageRowNum;
    // A table saved without its key names reads its columns by the default ones.
    if (s.keyNexus.isNull()) s.keyNexus = defaultTableKeyNexus();
    if (!s.keyNexus.isMap()) throwValueTypeError(s.keyNexus, u"Map<String, dynamic>"_s);
    v->keyNexus = s.keyNexus;
    // Only a null header gets the single substitute column; an empty list stays a table without
    // columns.
    const Value columns =
        s.tableHeader.isNull()
            ? Value::list({Value::map({{u"key"_s, u"data"_s}, {u"title"_s, u"数据"_s}, {u"width"_s, 100}})})
            : s.tableHeader;
    v->tableHeader = tableColumnsOf(v->keyNexus, columns);
    v->tableHeaderGroupData = tableGroupsOf(v->keyNexus, s.tableHeaderGroupData);
    v->tableBodyGroupData = tableGroupsOf(v->keyNexus, s.tableBodyGroupData);
    v->headColor = s.headColor;
    v->tableData = s.tableData.isNull() ? Value::list({}) : s.tableData;
    v->dataSource = s.dataSource;
    // Remembered apart from the source itself, which the table does not own. Once the source is
    // gone, `loadPage` can thus still tell this table from one that loads by script, and ends
    // without calling the handler.
    v->hasDataSource = s.dataSource != nullptr;
    v->enableAutoColumnWidthRowHeight = s.enableAutoColumnWidthRowHeight.value_or(true);
    v->enableHeaderBreakLine = s.enableHeaderBreakLine.value_or(true);
    v->onLoadPage = s.onLoadPage;
    v->onDownDataTable = s.onDownDataTable;
    v->exportData = std::move(s.exportData);
    return v;
}

const std::vector<std::int64_t>& DataTableM::pageSizes() {
    static const std::vector<std::int64_t> sizes{5, 10, 20, 30, 50, 100};
    return sizes;
}

namespace {

// A report reply, read whole: its columns, header and body groups, frozen zones, rows and page figures.
struct TableReply {
    std::vector<TableHead> columns;
    std::optional<HeaderGroupList> headerGroups;
    std::optional<HeaderGroupList> bodyGroups;
    TableZoneCounts counts;
    Value rows;
    PageFigures figures;
};

// Throws on a reply without its "attach" map.
TableReply readTableReply(const Value& keyNexus, const Value& reply) {
    // Gathers everything into a separate value and touches no table, so a throw halfway has no
    // effect on what is shown.
    const base::Map* data = reply.asMap();
    const base::Map* attach = data ? data->value(u"attach"_s).asMap() : nullptr;
    if (!attach) throw std::runtime_error("the report reply has no \"attach\" map");
    // "waen" is consulted only when "varn" is null; an empty "varn" list counts as an answer.
    Value columnList = attach->value(u"varn"_s);
    if (columnList.isNull()) columnList = attach->value(u"waen"_s);
    return {.columns = tableColumnsOf(keyNexus, columnList),
            .headerGroups = tableGroupsOf(keyNexus, attach->value(u"tableHeaderGroupData"_s)),
            .bodyGroups = tableGroupsOf(keyNexus, attach->value(u"tableBodyGroupData"_s)),
            .counts = {replyCount(*attach, u"headerRowNumTop"_s), replyCount(*attach, u"headerColNumLeft"_s),
                       replyCount(*attach, u"headerColNumRight"_s), replyCount(*attach, u"headerRowNumBottom"_s)},
            .rows = data->value(u"data"_s),
            .figures = readPageFigures(reply, keyNexus, {}, 1, AbsentFigure::becomesOne)};
}

} // namespace

// Arguments that are absent fall back to the table's current figures, then to page 1 and 30 rows.
// Owning references to the table are dropped before each wait, so a running load does not keep a
// closed table alive.
QCoro::Task<void> DataTableM::loadPage(std::shared_ptr<DataTableM> self, std::optional<std::int64_t> page,
                                       std::optional<std::int64_t> rows, std::optional<QString> sortKey,
                                       std::optional<QString> sortType) {
    const std::int64_t pageNumber = page ? *page : self->currentPage.value_or(1);
    const std::int64_t rowCount = rows ? *rows : self->pageRowNum.value_or(30);
    const std::optional<QString> key = sortKey ? sortKey : self->orderKey;
    const std::optional<QString> type = sortType ? sortType : self->orderType;
    const auto text = [](const std::optional<QString>& t) { return t ? Value(*t) : Value(); };
    if (!self->hasDataSource) {
        base::Ref<ScriptFunction> fn = self->onLoadPage;
        self.reset();
        QCoro::Task<void> firing =
            loadPageByEvent(std::move(fn), {Value(pageNumber), Value(rowCount), text(key), text(type)});
        co_await std::move(firing);
        co_return;
    }
    std::shared_ptr<DataSourceT> source = self->dataSource.lock();
    if (!source) co_return;
    // A fresh map is filled, so the paging and sort entries do not end up in the stored search
    // condition. They are inserted after the condition's own entries.
    auto sent = base::makeRef<base::Map>();
    if (const base::Map* condition = self->searchCondition.asMap())
        for (const auto& e : *condition)
            sent->insert(e.key, e.value);
    const Value keyNexus = self->keyNexus;
    insertPageFigures(
        *sent, [&keyNexus](const QString& figure) { return pageNexusName(keyNexus, figure); }, pageNumber, rowCount);
    sent->insert(tableNexusName(self->keyNexus, u"orderKey"_s), text(key));
    sent->insert(tableNexusName(self->keyNexus, u"orderType"_s), text(type));
    // Taken before the request starts. If page 2 is requested and then page 3, the load of page 2
    // no longer holds the newest ticket and its reply is dropped, whichever arrives first.
    const std::uint64_t ticket = self->pageLoads.start();
    std::weak_ptr<DataTableM> weak = self;
    self.reset();
    const bool ok = co_await requestPage(source, std::move(sent));
    // The table may have been destroyed during the wait, so it has to be locked again and checked
    // before use.
    self = weak.lock();
    // A reply to a load that a newer one overtook is not shown.
    if (!ok || !self || !self->pageLoads.isNewest(ticket)) co_return;

    // The whole reply is read before anything changes, so that a bad reply leaves the table as it was.
    TableReply read = readTableReply(self->keyNexus, source->data);

    self->tableHeader = std::move(read.columns);
    self->tableHeaderGroupData = std::move(read.headerGroups);
    self->tableBodyGroupData = std::move(read.bodyGroups);
    self->counts = read.counts;
    // Both maps are indexed by header row number, so heights of the former header would otherwise
    // be applied to the new one.
    self->headerRowHeights.clear();
    self->measuredHeaderRowHeights.clear();
    self->tableData = read.rows.isList() ? read.rows : Value::list({});
    self->currentPage = read.figures.currentPage;
    self->maxPage = read.figures.maxPage;
    self->pageRowNum = read.figures.pageRowNum;
    self->orderKey = key;
    self->orderType = type;
    // The sort just requested is kept only if the new columns still contain its key and that
    // column has `order` set; otherwise the mark is emptied.
    const bool sortable = std::any_of(self->tableHeader.begin(), self->tableHeader.end(),
                                      [&key](const TableHead& h) { return key && h.key == *key && h.order; });
    if (!sortable) {
        self->orderKey = QString();
        self->orderType = QString();
    }
    self->rebuild();
    // The timer starts after the rebuild, so the fitting takes in whatever the measure methods
    // record in between. It holds only a weak reference and does nothing if the table is gone by
    // then.
    if (self->enableAutoColumnWidthRowHeight) {
        base::currentClock().singleShot(std::chrono::milliseconds(fittingDelayMs), [weak] {
            if (auto v = weak.lock()) v->applyFitting();
        });
    }
    self->horizontalGroup->resetScroll();
}

// Wraps around at the start: with 7 pages, page 3 leads to 2 and page 1 leads to 7. An unknown
// page or page count is taken as 1.
std::int64_t DataTableM::previousPage() const {
    const std::int64_t page = currentPage.value_or(1);
    return page - 1 >= 1 ? page - 1 : maxPage.value_or(1);
}

// Wraps around at the end: with 7 pages, page 6 leads to 7 and page 7 leads to 1.
std::int64_t DataTableM::nextPage() const {
    const std::int64_t page = currentPage.value_or(1);
    return maxPage.value_or(1) >= page + 1 ? page + 1 : 1;
}

// Makes the recorded measurements effective. Columns without a record keep their width, while
// header rows without one get the default height.
void DataTableM::applyFitting() {
    for (TableHead& h : tableHeader)
        if (h.fittedWidth) h.width = *h.fittedWidth;
    const std::int64_t top = counts.top(static_cast<std::int64_t>(tableHeader.size()));
    for (std::int64_t y = 0; y < top; ++y)
        headerRowHeights[y] = measuredHeaderRowHeights.value(y, headerDefaultHeight);
    // Each row that is a map gets its height stored as text under "height", where `rowHeight`
    // reads it back. A "height" that was there before is overwritten, with the default height if
    // nothing was measured.
    if (base::List* rows = tableData.asList())
        for (Value& row : *rows)
            if (base::Map* m = row.asMap())
                m->insert(
                    Value(u"height"_s),
                    Value(base::textForm(Value(tableRowNumber(row, u"__maxHeight__").value_or(rowDefaultHeight)))));
    rebuild();
}

// Without a type the sort is removed. The stored pair must be cleared before the load, because
// `loadPage` replaces an absent argument with the stored value and would go on sorting by the old
// column.
QCoro::Task<void> DataTableM::chooseSort(std::shared_ptr<DataTableM> self, QString key, std::optional<QString> type) {
    if (type) {
        self->orderKey = key;
        self->orderType = type;
    } else {
        self->orderKey.reset();
        self->orderType.reset();
    }
    co_await loadPage(self, 1, self->pageRowNum, self->orderKey, self->orderType);
}

// A table made without a data source leaves the download to its script handler and waits for it.
// Otherwise the export routine is called with the current search condition, and nothing happens if
// the source is gone or no routine is set.
QCoro::Task<void> DataTableM::downTable() {
    if (!hasDataSource) {
        const ScriptArgs blanks = scriptArgs();
        if (base::Ref<ScriptFunction> fn = onDownDataTable) co_await fn->invoke(blanks, nullptr);
        co_return;
    }
    std::shared_ptr<DataSourceT> source = dataSource.lock();
    if (source && exportData) exportData(source, searchCondition);
}

void DataTableM::dragColumn(std::size_t column, double dx) {
    if (column >= tableHeader.size()) return;
    TableHead& h = tableHeader[column];
    // The fraction of the movement is cut off towards zero and the width stops at 5: from 100, a
    // drag of -7.8 gives 93 and one of -120 gives 5.
    h.width = std::max(5.0, h.width + std::trunc(dx));
    rebuild();
}

void DataTableM::fitColumn(std::size_t column) {
    if (column >= tableHeader.size()) return;
    TableHead& h = tableHeader[column];
    // A column for which no wider text has been recorded keeps its width.
    if (h.fittedWidth) h.width = *h.fittedWidth;
    rebuild();
}

void DataTableM::rebuild() const {
    if (rebuildCallback) rebuildCallback();
}

double DataTableM::tableDataWidth() const {
    double w = 0;
    for (const TableHead& h : tableHeader)
        w += h.width;
    return w;
}

double DataTableM::headerRowHeight(std::int64_t row) const {
    return headerRowHeights.value(row, headerDefaultHeight);
}

// Sums the header rows only; rows without a height of their own count with the default. Two rows,
// one set to 44 and one at the default of 30, give 74.
double DataTableM::tableDataHeightOnlyHeader() {
    const std::int64_t top = counts.top(static_cast<std::int64_t>(tableHeader.size()));
    double h = 0;
    for (std::int64_t y = 0; y < top; ++y)
        h += headerRowHeight(y);
    return h;
}

// Uses the height that the row itself carries, as sent with the data or written by `applyFitting`.
double DataTableM::rowHeight(const Value& row) const {
    return tableRowNumber(row, u"height").value_or(rowDefaultHeight);
}

double DataTableM::paintWidthWithTextStyle(const kit::TextStyle& style, const QString& text) {
    return laidOutText(style, text, true) + 15;
}

double DataTableM::paintHeightWithTextStyle(const kit::TextStyle& style, const QString& text) {
    return laidOutText(style, text, false) + 5;
}

kit::Border DataTableM::getBorder() {
    // Lines only on the right and bottom: neighbouring cells then share one line instead of
    // drawing two side by side.
    static const kit::Border border{.top = kit::BorderSide::none(),
                                    .right = kit::BorderSide{kit::Color(0xFFE4E7EB), 1},
                                    .bottom = kit::BorderSide{kit::Color(0xFFE4E7EB), 1},
                                    .left = kit::BorderSide::none()};
    return border;
}

QString DataTableM::cellText(const Value& row, const QString& key) {
    // A row that is no map and a key that is missing both end in the text form of a null value.
    const Value v = row.isMap() ? row.asMap()->value(key) : Value();
    return v.isString() ? v.toString() : base::textForm(v);
}

// Records the largest size seen, without applying it. `column` is not checked here and must be a
// valid index. A cell that spans several columns or rows says nothing about a single one, hence
// the two flags.
void DataTableM::measureHeaderCell(std::size_t column, std::int64_t row, const QString& title, bool oneColumn,
                                   bool oneRow) {
    TableHead& h = tableHeader[column];
    if (oneColumn) {
        // A title 60 wide needs 60 + 15 + 30 = 105, or 130 with a remark. In a column 100 wide
        // both exceed the present width and are recorded; a later title has to exceed that record
        // to replace it.
        const double w = paintWidthWithTextStyle(headerStyle, title) + 30 + (h.remark.isEmpty() ? 0 : 25);
        if (w > h.fittedWidth.value_or(h.width)) h.fittedWidth = w;
    }
    if (oneRow) {
        const double ht = paintHeightWithTextStyle(headerStyle, title);
        if (ht > measuredHeaderRowHeights.value(row, headerDefaultHeight)) measuredHeaderRowHeights[row] = ht;
    }
}

// The width goes into the column's record, as for header cells, but the height is kept in the
// row's own map and so disappears with the row when a new page replaces the data.
void DataTableM::measureBodyCell(std::size_t column, const Value& row, const QString& text, bool oneColumn,
                                 bool oneRow) {
    TableHead& h = tableHeader[column];
    if (oneColumn) {
        const double w = paintWidthWithTextStyle(bodyStyle, text);
        if (w > h.fittedWidth.value_or(h.width)) h.fittedWidth = w;
    }
    base::Map* m = row.asMap();
    if (oneRow && m) {
        const double ht = paintHeightWithTextStyle(bodyStyle, text);
        // Only a greater height replaces the stored one, so the order in which a row's cells are
        // measured does not matter: with a default of 30, heights of 25, 48 and 35 leave 48.
        if (ht > tableRowNumber(row, u"__maxHeight__").value_or(rowDefaultHeight))
            m->insert(Value(u"__maxHeight__"_s), Value(base::textForm(Value(ht))));
    }
}
