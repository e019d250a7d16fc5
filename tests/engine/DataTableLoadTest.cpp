// The report table against the stand-in: what a load sends and takes over, bad replies, overtaken replies, the
// fitting pass after a load, and the paging and sort controls.
#include "ListServerTest.h"

#include "base/Json.h"
#include "base/TextForm.h"
#include "component/middleWidget/DataTableM.h"
#include "component/widget/DataTableT.h"
#include "kit/scroll/ScrollController.h"
#include "kit/scroll/ScrollPosition.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;
using list_test::ListServerTest;

namespace {

// Builds an application with one table bound through `net` to data source 10. `tableExtra` goes in
// directly behind the value of `keyNexus`, so it must be empty or start with a comma. The
// three-argument `arg` fills all places in one pass, so a percent sign inside the address or the
// JSON is not taken for another placeholder.
QByteArray reportDocument(const QString& url, const QString& tableExtra) {
    return QStringLiteral(R"({"componentType":"AppT","componentId":1,"pageList":[
  {"componentType":"PageT","componentId":2,"routerPath":"/","child":
    {"componentType":"DataTableT","componentId":3,"componentAlias":"report","net":10,"keyNexus":%2%3}}],
 "dataSourceList":[{"componentType":"DataSourceT","componentId":10,"componentAlias":"sales",
   "url":"%1","method":"post","isTqInterface":true}]})")
        .arg(url, base::jsonEncode(defaultTableKeyNexus()), tableExtra)
        .toUtf8();
}

class ReportTable : public ListServerTest {
protected:
    void open(const QString& extra = {}) {
        app =
            engine_test::parseApp(engine_test::json(reportDocument(url(u"/api/report/v1/table"_s), extra).constData()));
        ASSERT_TRUE(app);
        app->runTimeLib = lib;
        table = std::dynamic_pointer_cast<DataTableT>(app->componentById(3)->shared_from_this());
        ASSERT_TRUE(table);
        host.setSize({600, 400});
        // The view comes into being when the table is built, so the root has to be set and pumped
        // before `controller->view` can be read.
        host.setRoot(table->builder());
        host.pump();
        view = table->controller->view;
        ASSERT_TRUE(view);
    }
    // Waits for the whole load and then pumps a frame so the new data is laid out. Arguments left
    // out are passed as null.
    void load(const QString& condition = u"null"_s, Value page = {}, Value rows = {}, Value key = {}, Value type = {}) {
        await(DataTableT::loadPage(table, engine_test::json(condition.toUtf8().constData()), page, rows, key, type));
        host.pump();
    }
    Value sentBody() const { return base::jsonDecode(QString::fromStdString(server.received().back().body)); }
    // Brings numbers and texts to one text form for comparison; a null shows as "null".
    QString sent(const char* name) const { return base::textForm(sentBody().get(QString::fromUtf8(name))); }
    QString columns() const {
        QStringList out;
        for (const TableHead& h : view->tableHeader)
            out << h.key;
        return out.join(u',');
    }
    // Sums up the paging and sort state as page/pages/rows per page, then sort key and direction.
    // Texts are quoted so that '' can be told from null: "2/9/10 'amount' 'desc'" is page 2 of 9
    // with 10 rows each.
    QString figures() const {
        auto n = [](const std::optional<std::int64_t>& v) { return v ? QString::number(*v) : u"null"_s; };
        auto t = [](const std::optional<QString>& v) { return v ? u"'"_s + *v + u"'"_s : u"null"_s; };
        return n(view->currentPage) + u'/' + n(view->maxPage) + u'/' + n(view->pageRowNum) + u' ' + t(view->orderKey) +
               u' ' + t(view->orderType);
    }
    // Advances time in steps of 20 ms, 15 frames for the default of 300, so that work spread over
    // several frames can finish.
    void settle(int ms = 300) {
        for (int i = 0; i < ms / 20; ++i)
            host.pump(std::chrono::milliseconds(20));
    }

    std::shared_ptr<DataTableT> table;
    std::shared_ptr<DataTableM> view;
};

TEST_F(ReportTable, ALoadSendsConditionPageAndSortAndTakesOverTheReply) {
    open();
    // The condition carries its own current_page of 9 to clash with the page argument 2.
    load(uR"({"region":"华东","current_page":9})"_s, Value(2), Value(10), Value(u"amount"_s), Value(u"desc"_s));
    EXPECT_EQ(sent("region"), u"华东"_s);
    EXPECT_EQ(sent("current_page"), u"2"_s) << "the page replaces a condition entry of the same name";
    EXPECT_EQ(sent("per_page"), u"10"_s);
    EXPECT_EQ(sent("sort_field"), u"amount"_s);
    EXPECT_EQ(sent("sort_type"), u"desc"_s);
    EXPECT_EQ(columns(), u"store,region,amount,count,note,sum"_s);
    EXPECT_EQ(figures(), u"2/9/10 'amount' 'desc'"_s);
    EXPECT_EQ(view->tableData.asList()->size(), 10);
    EXPECT_EQ(view->counts.headerRowNumTop, 2);
    EXPECT_EQ(view->counts.headerRowNumBottom, 1);
    ASSERT_TRUE(view->tableHeaderGroupData);
    EXPECT_EQ(view->tableHeaderGroupData->size(), 5u);
    EXPECT_TRUE(table->getValue(u"currentPage"_s).isNull()) << "a load never changes the properties";

    // The next page keeps condition, size and sort.
    TqNorm::spawn(DataTableM::loadPage(view, view->nextPage()));
    ASSERT_TRUE(spinUntil([this] { return view->currentPage == 3; }));
    EXPECT_EQ(sent("region"), u"华东"_s);
    EXPECT_EQ(sent("per_page"), u"10"_s);
    EXPECT_EQ(sent("sort_field"), u"amount"_s);

    // A call without a condition clears it.
    load(u"null"_s, Value(1));
    EXPECT_TRUE(sentBody().get(u"region"_s).isNull());
}

TEST_F(ReportTable, RepliesOfOtherShapes) {
    struct Case {
        const char* what;
        QString condition;
        QString columns;
        QString figures;
        bool headerGroups;
    };
    const Case cases[] = {
        {"columns from waen", uR"({"shape":"waen"})"_s, u"w"_s, u"1/1/30 '' ''"_s, false},
        {"no columns: merged header cells are dropped", uR"({"shape":"bare"})"_s, u""_s, u"1/1/1 '' ''"_s, false},
        {"no page size: one row a page, as the platform counts", uR"({"shape":"noperpage"})"_s, u"a"_s,
         u"2/4/1 '' ''"_s, false},
    };
    for (const auto& c : cases) {
        // A fresh table for each case, so that no columns or figures of the previous reply can
        // satisfy the checks.
        open();
        load(c.condition);
        EXPECT_EQ(columns(), c.columns) << c.what;
        EXPECT_EQ(figures(), c.figures) << c.what << ": a sort by no sortable column is dropped";
        EXPECT_EQ(view->tableHeaderGroupData && !view->tableHeaderGroupData->empty(), c.headerGroups) << c.what;
    }
}

TEST_F(ReportTable, BadRepliesAndFailuresChangeNothing) {
    const QString cases[] = {uR"({"shape":"noattach"})"_s, uR"({"shape":"badcount"})"_s, uR"({"shape":"fail"})"_s};
    for (const QString& condition : cases) {
        open();
        // A good page is loaded first, so there is something on show that a bad reply could
        // damage.
        load(u"null"_s, Value(1), Value(5));
        const QString before = columns() + u' ' + figures();
        const Value rows = view->tableData;
        bool failed = false;
        // The lambda captures nothing and takes what it needs as parameters, which the coroutine
        // keeps in its own frame; captures would be gone with the lambda object. `out` is a
        // reference, so the test must not leave the round before the task is done.
        auto run = [](std::shared_ptr<DataTableT> t, Value cond, bool& out) -> QCoro::Task<void> {
            try {
                co_await DataTableT::loadPage(std::move(t), cond, Value(2), Value(), Value(), Value());
            } catch (const std::exception&) {
                out = true;
            }
        };
        bool done = false;
        // Sets the flag once the inner task has ended, which tells a finished load from one still
        // waiting, whether or not it failed.
        auto wrap = [](QCoro::Task<void> t, bool& d) -> QCoro::Task<void> {
            co_await std::move(t);
            d = true;
        };
        TqNorm::spawn(wrap(run(table, engine_test::json(condition.toUtf8().constData()), failed), done));
        ASSERT_TRUE(spinUntil([&done] { return done; }));
        // The two malformed replies throw to the caller, while a reply that reports failure ends
        // the load quietly.
        EXPECT_EQ(failed, condition != uR"({"shape":"fail"})"_s)
            << condition.toStdString() << ": a bad reply fails the caller";
        EXPECT_EQ(columns() + u' ' + figures(), before) << condition.toStdString();
        // Compares list pointers, so even an equal list put in place of the old one would be
        // noticed.
        EXPECT_EQ(view->tableData.asList(), rows.asList()) << condition.toStdString();
    }
}

TEST_F(ReportTable, AnOvertakenReplyIsNotShown) {
    open();
    bool slowDone = false;
    auto slow = [](std::shared_ptr<DataTableT> t, bool& done) -> QCoro::Task<void> {
        co_await DataTableT::loadPage(std::move(t), engine_test::json(R"({"slow":"1"})"), Value(1), Value(5), Value(),
                                      Value());
        done = true;
    };
    // The slow load must be started first and left running; the quick one begun after it then
    // finishes earlier, and the late reply has to be recognised as outdated.
    TqNorm::spawn(slow(table, slowDone));
    load(u"null"_s, Value(1), Value(5));
    // Without this wait the check could pass simply because the slow reply had not arrived yet.
    ASSERT_TRUE(spinUntil([&slowDone] { return slowDone; }));
    EXPECT_EQ(base::textForm((*view->tableData.asList())[0].get(u"store"_s)), u"门店1"_s);
}

TEST_F(ReportTable, TheFittingPassAppliesWhatTheViewMeasured) {
    for (bool fitting : {true, false}) {
        open(fitting ? QString() : u",\"enableAutoColumnWidthRowHeight\":false"_s);
        load(u"null"_s, Value(1), Value(5));
        // Index 4 is `note` in the column order store, region, amount, count, note, sum.
        const TableHead& note = view->tableHeader[4];
        // The width is measured with fitting on or off; the switch decides whether it is applied.
        // The check comes before `settle`, during whose frames it is taken over.
        ASSERT_TRUE(note.fittedWidth) << "the long remark text needs more than 80";
        EXPECT_GT(*note.fittedWidth, 80);
        settle();
        if (fitting) {
            EXPECT_EQ(view->tableHeader[4].width, *view->tableHeader[4].fittedWidth);
            EXPECT_TRUE(view->headerRowHeights.contains(1));
            EXPECT_FALSE((*view->tableData.asList())[0].get(u"height"_s).isNull());
        } else {
            EXPECT_EQ(view->tableHeader[4].width, 80) << "without fitting the widths stay those of the reply";
            EXPECT_TRUE(view->headerRowHeights.isEmpty());
        }
    }
}

TEST_F(ReportTable, SortChoicesLoadThePageOneWithTheirOrder) {
    struct Case {
        std::optional<QString> type;
        QString field;
        QString order;
    };
    // Each choice starts again at page 1 but keeps the 20 rows of the load before. A choice
    // without a direction clears the field as well, so both are sent as null.
    const Case cases[] = {
        {u"desc"_s, u"amount"_s, u"desc"_s}, {u"asc"_s, u"amount"_s, u"asc"_s}, {{}, u"null"_s, u"null"_s}};
    open();
    load(u"null"_s, Value(3), Value(20));
    for (const auto& c : cases) {
        await(DataTableM::chooseSort(view, u"amount"_s, c.type));
        EXPECT_EQ(sent("current_page"), u"1"_s);
        EXPECT_EQ(sent("per_page"), u"20"_s);
        EXPECT_EQ(sent("sort_field"), c.field);
        EXPECT_EQ(sent("sort_type"), c.order);
    }
    EXPECT_EQ(figures(), u"1/5/20 '' ''"_s) << "no sort leaves the empty texts of the reply";
}

TEST_F(ReportTable, APropertyChangeDropsTheLoadedView) {
    open();
    load(u"null"_s, Value(2), Value(5));
    EXPECT_EQ(view->tableData.asList()->size(), 5);
    // The key is none of the table's own: any `setValue` drops the view, at once and not at the
    // next build.
    table->setValue(u"anything"_s, Value(1));
    EXPECT_FALSE(table->controller->view);
    host.pump();
    ASSERT_TRUE(table->controller->view);
    // The fixture still holds the old view, so its address cannot be used again and unequal
    // pointers do mean a new object.
    EXPECT_NE(table->controller->view, view);
    EXPECT_EQ(table->controller->view->tableData.asList()->size(), 0) << "the properties show again";
}

// The view a property change dropped is not made again by a load: a load before the next build asks for nothing,
// and the table shows its properties.
TEST_F(ReportTable, ALoadRightAfterAPropertyChangeLoadsNothing) {
    open();
    load(u"null"_s, Value(1), Value(5));
    ASSERT_EQ(server.received().size(), 1u);
    table->setValue(u"orderKey"_s, Value(u"amount"_s));
    load(u"null"_s, Value(1), Value(5));
    // The received requests are not cleared in between, so the count still stands at the 1 of the
    // first load.
    EXPECT_EQ(server.received().size(), 1u) << "nothing more was asked for";
    // The pump inside `load` has built the table again, which is why a view exists here and the
    // next load can work.
    ASSERT_TRUE(table->controller->view);
    EXPECT_EQ(table->controller->view->tableData.asList()->size(), 0) << "the properties show";

    // Once the table has been built again, a load loads.
    load(u"null"_s, Value(1), Value(5));
    EXPECT_EQ(server.received().size(), 2u);
    EXPECT_EQ(table->controller->view->tableData.asList()->size(), 5);
}

} // namespace

namespace {

TEST_F(ReportTable, ALoadScrollsBackToTheStart) {
    open();
    // Narrower than the 600 set by `open`, so that the columns overflow and there is a distance to
    // scroll.
    host.setSize({300, 300});
    load(u"null"_s, Value(1), Value(5));
    host.pump();
    view->controlTopHeadX->jumpTo(120);
    host.pump();
    // Only the header was moved; the body following it shows that the two are linked, and makes
    // the return to 0 below worth checking.
    ASSERT_GT(view->controlBodyCenterX->offset(), 0);
    load(u"null"_s, Value(2));
    EXPECT_EQ(view->controlTopHeadX->offset(), 0);
    EXPECT_EQ(view->controlBodyCenterX->offset(), 0);
}

} // namespace

namespace {

TEST_F(ReportTable, ExportWithADataSourceGoesToTheReportExport) {
    open();
    load(uR"({"region":"华东"})"_s, Value(1), Value(5));
    // Counted after the load, so that any request made by the export would raise the number.
    const std::size_t requests = server.received().size();
    await(view->downTable());
    host.pump();
    // The stand-in's report address is none that the export derives its addresses from: the export says so.
    EXPECT_TRUE(toasts.texts().contains(u"数据源未配置符合规范的接口url"_s)) << toasts.texts().join(u' ').toStdString();
    EXPECT_EQ(server.received().size(), requests);
}

} // namespace
