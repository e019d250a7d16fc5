// The report table descriptor by its key table, and its view as a user meets it: the grid with its merges and
// frozen zones, the footer's controls, the sort popup's states and the column handles.
#include "ComponentConformance.h"
#include "ComponentScriptStub.h"

#include "base/Json.h"
#include "base/TextForm.h"
#include "component/middleWidget/DataTableM.h"
#include "component/widget/DataTableT.h"
#include "kit/material/Buttons.h"
#include "kit/navigation/Navigator.h"
#include "kit/navigation/Routes.h"
#include "kit/rendering/RenderObject.h"
#include "kit/scroll/ScrollController.h"
#include "kit/scroll/ScrollPosition.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Text.h"
#include "norm/TqNorm.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;
using component_test::AppScene;

namespace {

// Encoded rather than written out, so the documents fed in and the JSON expected back hold the
// same key names and cannot drift apart when the defaults change.
QString nexusJson() {
    return base::jsonEncode(defaultTableKeyNexus());
}

// One row for the single type. The palette text and the absent text differ on purpose: the
// constructor fills in heights, paging and switches, while a document with only its type reads
// each of them back as null instead of a default. The refused and the accepted value differ only
// in number kind: the integer 20 is turned down for a height, 20.0 is stored. The two script
// callbacks are named as not written because neither JSON text carries them.
std::vector<ConformanceRow> reportRows() {
    const QString nexus = nexusJson();
    return {
        {.type = u"DataTableT"_s,
         .palette =
             uR"({"componentType":"DataTableT","componentId":null,"componentAlias":null,"tableHeader":null,"orderKey":null,"orderType":null,"net":null,"keyNexus":)"_s +
             nexus +
             uR"(,"tableData":[],"tableHeaderGroupData":null,"tableBodyGroupData":null,"headerDefaultHeight":30.0,"rowDefaultHeight":20.0,"currentPage":1,"maxPage":1,"headerRowNumTop":1,"headerColNumLeft":1,"headerColNumRight":0,"headerRowNumBottom":0,"pageRowNum":30,"enableAutoColumnWidthRowHeight":true,"enableHeaderBreakLine":true,"headColor":4294967295})"_s,
         .absent =
             uR"({"componentType":"DataTableT","componentId":null,"componentAlias":null,"tableHeader":null,"orderKey":null,"orderType":null,"net":null,"keyNexus":null,"tableData":null,"tableHeaderGroupData":null,"tableBodyGroupData":null,"headerDefaultHeight":null,"rowDefaultHeight":null,"currentPage":null,"maxPage":null,"headerRowNumTop":null,"headerColNumLeft":null,"headerColNumRight":null,"headerRowNumBottom":null,"pageRowNum":null,"enableAutoColumnWidthRowHeight":null,"enableHeaderBreakLine":null,"headColor":null})"_s,
         .wrongKey = u"rowDefaultHeight"_s,
         .wrongValue = u"20"_s,
         .rightKey = u"rowDefaultHeight"_s,
         .rightValue = u"20.0"_s,
         .full =
             uR"({"componentType":"DataTableT","componentId":7,"componentAlias":"report","tableHeader":[{"key":"a","title":"甲","width":80}],"orderKey":"a","orderType":"asc","net":null,"keyNexus":)"_s +
             nexus +
             uR"(,"tableData":[{"a":"1"}],"tableHeaderGroupData":[{"xStart":0,"yStart":0,"xEnd":0,"yEnd":0,"title":"合"}],"tableBodyGroupData":null,"headerDefaultHeight":32.5,"rowDefaultHeight":24.0,"currentPage":2,"maxPage":5,"headerRowNumTop":1,"headerColNumLeft":0,"headerColNumRight":0,"headerRowNumBottom":0,"pageRowNum":20,"enableAutoColumnWidthRowHeight":false,"enableHeaderBreakLine":true,"headColor":4294967295})"_s,
         .notWritten = {u"onLoadPage"_s, u"onDownDataTable"_s}},
    };
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Report, ComponentConformance, ::testing::ValuesIn(reportRows()), conformanceName);

namespace {

// Gathers the words of the text widgets in the element tree, covered ones included. A cell drawn
// in the body and again in a frozen zone therefore gives two entries, which the counts in the
// tests below rely on.
std::vector<QString> shownTexts(const kit::OffscreenHost& host) {
    std::vector<QString> out;
    for (kit::Element* e : host.findElementsOfType<kit::Text>())
        out.push_back(static_cast<const kit::Text&>(e->widget()).props.data);
    return out;
}

// The element's box in the coordinates of the whole view, the same ones taps and pixel reads use.
// A null element, or one whose render object is not a box, gives an empty rectangle instead of
// failing.
kit::Rect tableBoxRect(kit::Element* e) {
    auto* box = e ? dynamic_cast<kit::RenderBox*>(e->findRenderObject()) : nullptr;
    return box ? box->getTransformTo(nullptr).transformRect(kit::Rect::fromOffsetSize({}, box->size())) : kit::Rect{};
}

// Matches whole strings only, so a longer text that contains the word is not counted. The cast
// lets results be compared with plain int literals.
int countOf(const std::vector<QString>& texts, const QString& t) {
    return static_cast<int>(std::count(texts.begin(), texts.end(), t));
}

// `extra` is pasted in as raw JSON, so it must be empty or start with a comma. It should not
// repeat the key names, which are already given. The id 10 is what tableOf() and rect(10) look up,
// and the alias is the middle part of the script function names, as in __report_onLoadPage.
QString tableDoc(const QString& extra) {
    return uR"({"componentType":"DataTableT","componentId":10,"componentAlias":"report","keyNexus":)"_s + nexusJson() +
           extra + u"}"_s;
}

// Columns a and b can be sorted; c is the one that cannot, so a table with these columns and no
// order set shows two sort marks, not three.
const QString threeColumns =
    uR"(,"tableHeader":[{"key":"a","title":"甲","width":60},{"key":"b","title":"乙","width":60},{"key":"c","title":"丙","width":60,"order":false}])"_s;

// Neither the lookup nor the cast is checked: the scene's document must hold a report table with
// id 10.
DataTableT& tableOf(AppScene& s) {
    return static_cast<DataTableT&>(*s.byId(10));
}

} // namespace

// Going back from page 1 lands on the last page and going on from the last lands on 1. With
// neither number set, both directions give 1.
TEST(DataTableModel, PagingWrapsAtBothEnds) {
    struct Case {
        std::optional<std::int64_t> current, max;
        std::int64_t previous, next;
    };
    // Each row reads current, max, previous, next: {1, 3, 3, 2} is page 1 of 3, back to 3, on to
    // 2. In {5, 3, 4, 1} the current page lies past the end: back is plainly 5 - 1 = 4, not pulled
    // down to 3, while on wraps to 1.
    const Case cases[] = {
        {1, 1, 1, 1}, {1, 3, 3, 2}, {2, 3, 1, 3}, {3, 3, 2, 1}, {{}, {}, 1, 1}, {5, 3, 4, 1},
    };
    for (const auto& c : cases) {
        auto v = DataTableM::make({.currentPage = c.current, .maxPage = c.max});
        EXPECT_EQ(v->previousPage(), c.previous) << c.current.value_or(-1) << "/" << c.max.value_or(-1);
        EXPECT_EQ(v->nextPage(), c.next) << c.current.value_or(-1) << "/" << c.max.value_or(-1);
    }
}

TEST(DataTableModel, ViewFallbacksAndShapes) {
    // With nothing but key names given, a missing header becomes one column of width 100 and
    // missing data an empty list, so code using the view need not handle null for either. The row
    // height of 30 is the fallback for a missing value; the palette writes 20.0 into its
    // documents, so it never meets this one.
    auto v = DataTableM::make({.keyNexus = defaultTableKeyNexus()});
    ASSERT_EQ(v->tableHeader.size(), 1u);
    EXPECT_EQ(v->tableHeader[0].key, u"data"_s);
    EXPECT_EQ(v->tableHeader[0].title, u"数据"_s);
    EXPECT_EQ(v->tableHeader[0].width, 100);
    EXPECT_EQ(v->rowDefaultHeight, 30) << "a document without the height reads 30";
    EXPECT_EQ(v->tableData.asList()->size(), 0);

    // True when building the view throws. Only std::exception counts as a refusal; anything else
    // leaves the lambda and fails the test.
    const auto bad = [](DataTableSetup s) {
        try {
            DataTableM::make(std::move(s));
        } catch (const std::exception&) {
            return true;
        }
        return false;
    };
    EXPECT_FALSE(bad({})) << "no key names read by the default ones";
    // One wrong shape per line: key names that are a number, a header that is a string, a header
    // list whose item is not a map, and body groups given as a map instead of a list.
    EXPECT_TRUE(bad({.keyNexus = Value(3)}));
    EXPECT_TRUE(bad({.tableHeader = Value(u"a"_s), .keyNexus = defaultTableKeyNexus()}));
    EXPECT_TRUE(bad({.tableHeader = Value::list({Value(1)}), .keyNexus = defaultTableKeyNexus()}));
    EXPECT_TRUE(bad({.keyNexus = defaultTableKeyNexus(), .tableBodyGroupData = Value::map({})}));
}

// Each drag is cut to whole pixels towards zero before it is added to the width, and the width
// never drops below 5.
TEST(DataTableModel, DragsAndDoubleClicksOnTheHandle) {
    struct Case {
        std::vector<double> drags;
        double width;
    };
    // All start from a width of 100. 10.7 adds 10; -0.9 adds nothing; two drags of 0.6 stay at 100
    // because fractions are not carried over to reach 101. After -500 the width rests at 5, and
    // the next 3 gives 8, so the distance dragged past the limit is not owed back.
    const Case cases[] = {{{10.7}, 110}, {{-0.9}, 100}, {{0.6, 0.6}, 100}, {{-500}, 5}, {{-500, 3}, 8}};
    for (const auto& c : cases) {
        auto v = DataTableM::make({.keyNexus = defaultTableKeyNexus()});
        for (double d : c.drags)
            v->dragColumn(0, d);
        EXPECT_EQ(v->tableHeader[0].width, c.width) << c.drags.front();
    }
    // Fitting takes over the width measured for the column. No layout has run here, so there is
    // none until the test sets it by hand.
    auto v = DataTableM::make({.keyNexus = defaultTableKeyNexus()});
    v->fitColumn(0);
    EXPECT_EQ(v->tableHeader[0].width, 100) << "nothing measured: unchanged";
    v->tableHeader[0].fittedWidth = 140;
    v->fitColumn(0);
    EXPECT_EQ(v->tableHeader[0].width, 140);
    // The view has one column, so 7 is out of range. Both calls must simply return; the test
    // passes by getting past them.
    v->dragColumn(7, 10);
    v->fitColumn(7);
}

TEST(DataTableView, ThePaletteTableShowsOneColumnAndTheFooter) {
    // The document comes from the component's own defaults, so this follows a palette item through
    // writing, reading and showing. The id is set only so that rect(10) can find the table.
    DataTableT palette;
    palette.componentId = 10;
    AppScene s(base::jsonEncode(palette.toJson()), {600, 300});
    s.show();
    const auto texts = shownTexts(s.host);
    EXPECT_EQ(countOf(texts, u"数据"_s), 2) << "the frozen left column's header block lies over the header";
    for (const QString& t : {u"每页"_s, u"条  第"_s, u"页"_s})
        EXPECT_EQ(countOf(texts, t), 1) << t.toStdString();
    EXPECT_TRUE(s.host.errors().empty());
    // The scene aligns the table at the top left without stretching it, so filling the 600 by 300
    // host is the table's own doing.
    const kit::Rect r = s.rect(10);
    EXPECT_EQ(r.width(), 600);
    EXPECT_EQ(r.height(), 300);
}

// An empty header list is not the same as a missing one: a missing one gets the fallback column,
// an empty one stays empty and the message replaces the grid and the footer alike.
TEST(DataTableView, WithoutColumnsOnlyTheEmptyText) {
    AppScene s(tableDoc(uR"(,"tableHeader":[])"_s));
    s.show();
    EXPECT_EQ(shownTexts(s.host), std::vector<QString>{u"暂无数据。"_s});
}

TEST(DataTableView, ADocumentOfAnotherShapeSaysSo) {
    const QString cases[] = {
        uR"(,"keyNexus":[1])"_s,
        uR"(,"tableHeader":{"key":"a"})"_s,
        uR"(,"tableBodyGroupData":[3])"_s,
        uR"(,"net":2)"_s,
    };
    // The document is put together here because tableDoc() already writes keyNexus, and the first
    // case would then hold that key twice. A bad shape must end as one message in the table's
    // place, with no error reaching the host. Only the start of the message is compared, which
    // leaves its details free to change.
    for (const QString& extra : cases) {
        AppScene s(uR"({"componentType":"DataTableT","componentId":10)"_s + extra + u"}"_s);
        s.show();
        const auto texts = shownTexts(s.host);
        ASSERT_EQ(texts.size(), 1u) << extra.toStdString();
        EXPECT_TRUE(texts[0].startsWith(u"报表无法显示"_s)) << texts[0].toStdString();
        EXPECT_TRUE(s.host.errors().empty()) << extra.toStdString();
    }
}

// With no header rows the header takes no height, yet its titles are still measured: the long
// title must give column a a fitted width above its declared 40.
TEST(DataTableView, WithoutHeaderRowsTheTitlesStillCountForTheWidths) {
    AppScene s(
        tableDoc(
            uR"(,"headerRowNumTop":0,"tableHeader":[{"key":"a","title":"一个比列宽长得多的标题","width":40}],"tableData":[{"a":"1"}])"_s),
        {600, 300});
    s.show();
    DataTableM& v = *tableOf(s).controller->view;
    EXPECT_EQ(v.tableDataHeightOnlyHeader(), 0);
    // Asserted, not expected, since the next line reads the optional's value.
    ASSERT_TRUE(v.tableHeader[0].fittedWidth);
    EXPECT_GT(*v.tableHeader[0].fittedWidth, 40);
    EXPECT_TRUE(s.host.errors().empty());
}

// A clone gets a controller of its own, which holds no view until view() is called on the copy. If
// the two shared one, resizing a column in the copy would resize it in the original.
TEST(DataTableView, ACopyGetsAViewOfItsOwn) {
    AppScene s(tableDoc(threeColumns), {600, 300});
    s.show();
    DataTableT& t = tableOf(s);
    CloneMap map;
    auto copy = std::dynamic_pointer_cast<DataTableT>(t.clone(nullptr, {}, -1, map));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->controller, t.controller);
    EXPECT_FALSE(copy->controller->view);
    ASSERT_TRUE(copy->view());
    EXPECT_NE(copy->controller->view, t.controller->view);
    // The original still has the 60 of its document, so the header lists are separate as well as
    // the view objects.
    copy->controller->view->tableHeader[0].width = 7;
    EXPECT_EQ(t.controller->view->tableHeader[0].width, 60);
}

// Group ends are inclusive: the header group from 1 to 3 hides the titles of b, c and d. The first
// body group covers columns 1 to 2 of rows 0 to 1; the second wants columns 2 to 3 of row 1 and so
// meets it at column 2. It is dropped as a whole, which leaves column d of that row to show its
// own value.
TEST(DataTableView, MergedHeaderAndBodyCellsShowOnce) {
    AppScene s(
        tableDoc(
            uR"(,"tableHeader":[{"key":"a","title":"甲","width":60},{"key":"b","title":"乙","width":60},{"key":"c","title":"丙","width":60},{"key":"d","title":"丁","width":60}],
           "tableHeaderGroupData":[{"xStart":1,"yStart":0,"xEnd":3,"yEnd":0,"title":"合并表头"}],
           "tableBodyGroupData":[{"xStart":1,"yStart":0,"xEnd":2,"yEnd":1,"title":"合并主体"},{"xStart":2,"yStart":1,"xEnd":3,"yEnd":1,"title":"冲突"}],
           "tableData":[{"a":"1","b":"x","c":"y","d":"z"},{"a":"2","b":"x","c":"y"}])"_s),
        {600, 300});
    s.show();
    const auto texts = shownTexts(s.host);
    EXPECT_EQ(countOf(texts, u"合并表头"_s), 1);
    EXPECT_EQ(countOf(texts, u"乙"_s) + countOf(texts, u"丙"_s) + countOf(texts, u"丁"_s), 0);
    EXPECT_EQ(countOf(texts, u"合并主体"_s), 1);
    EXPECT_EQ(countOf(texts, u"冲突"_s), 0) << "a group that collides with an earlier one is dropped";
    EXPECT_EQ(countOf(texts, u"z"_s), 1);
    EXPECT_EQ(countOf(texts, u"null"_s), 1) << "the missing value of row 2, column d";
    EXPECT_EQ(countOf(texts, u"1"_s), 2) << "the frozen left column: in the body and laid over it";
}

// The widths and heights are kept from adapting, so both header rows stay 30 high and the expected
// centres can be worked out. No column is frozen, so each title is found once rather than twice.
TEST(DataTableView, AHeaderGroupOverBothHeaderRowsIsOneCellAsTallAsBoth) {
    AppScene s(
        tableDoc(
            uR"(,"headerRowNumTop":2,"headerColNumLeft":0,"headerDefaultHeight":30.0,"enableAutoColumnWidthRowHeight":false,
           "tableHeader":[{"key":"a","title":"甲","width":60},{"key":"b","title":"乙","width":60},{"key":"c","title":"丙","width":60}],
           "tableHeaderGroupData":[{"xStart":0,"yStart":0,"xEnd":0,"yEnd":1,"title":"门店"},{"xStart":1,"yStart":0,"xEnd":2,"yEnd":0,"title":"销售"}],
           "tableData":[{"a":"1","b":"2","c":"3"}])"_s),
        {600, 300});
    s.show();
    const auto texts = shownTexts(s.host);
    EXPECT_EQ(countOf(texts, u"门店"_s), 1);
    EXPECT_EQ(countOf(texts, u"甲"_s), 0) << "neither header row shows the column's own title";
    EXPECT_EQ(countOf(texts, u"销售"_s), 1);
    EXPECT_EQ(countOf(texts, u"乙"_s), 1) << "the second row under the group";
    const kit::Rect table = s.rect(10);
    // The loop checks only the texts it meets; the counts above make sure both are there. The
    // first group spans 0 to 60, centre 30; the second row spans 30 to 60, centre 45.
    for (kit::Element* e : s.host.findElementsOfType<kit::Text>()) {
        const QString& t = static_cast<const kit::Text&>(e->widget()).props.data;
        const kit::Rect r = tableBoxRect(e);
        if (t == u"门店"_s) EXPECT_NEAR(r.center().dy - table.top, 30, 1) << "centred over both rows of 30";
        if (t == u"乙"_s) EXPECT_NEAR(r.center().dy - table.top, 45, 1) << "centred in the second row";
    }
}

TEST(DataTableView, TheScriptLoadsWithoutADataSourceAndAChangeDropsTheView) {
    AppScene s(tableDoc(threeColumns));
    // Defined before show(), because the view looks its functions up when it is built and would
    // not notice one added later.
    auto* onLoadPage = s.lib->define(u"__report_onLoadPage"_s);
    s.show();
    DataTableT& t = tableOf(s);
    // Runs one load to its end: the shared pointer keeps the table alive for the coroutine, and
    // pumping afterwards lets the call and any redraw finish before the caller looks at the
    // results.
    const auto call = [&s](DataTableT& table, Value condition) {
        auto self = std::static_pointer_cast<DataTableT>(table.shared_from_this());
        TqNorm::spawn(DataTableT::loadPage(self, std::move(condition), {}, {}, {}, {}));
        s.host.pumpAndSettle();
    };
    call(t, Value());
    ASSERT_EQ(onLoadPage->calls.size(), 1u);
    // The first four arguments are page, page size, order key and order type. The document sets
    // none of them, so 1 and 30 are fallbacks.
    const ScriptArgs& a = onLoadPage->calls[0].args;
    EXPECT_EQ(base::jsonEncode(Value::list({a[0], a[1], a[2], a[3]})), u"[1,30,null,null]"_s);

    // Kept so that the view built later can be told from the dropped one. Even a key the table
    // does not know drops the view.
    auto first = t.controller->view;
    t.setValue(u"notAKey"_s, Value(1));
    EXPECT_FALSE(t.controller->view);
    // Right after a change, before the rebuild, the call loads nothing; once rebuilt, the new view loads.
    call(t, Value::map({{u"q"_s, u"x"_s}}));
    EXPECT_EQ(onLoadPage->calls.size(), 1u);
    // The rebuild is left waiting on the clock, so pending work has to run before the pump can
    // show a new view. That view starts without a search condition: the one passed while no view
    // existed was not kept.
    s.host.clock().runPending();
    s.host.pumpAndSettle();
    ASSERT_TRUE(t.controller->view);
    EXPECT_NE(t.controller->view, first);
    EXPECT_TRUE(t.controller->view->searchCondition.isNull());
    call(t, Value::map({{u"q"_s, u"x"_s}}));
    EXPECT_EQ(onLoadPage->calls.size(), 2u);
    EXPECT_EQ(base::textForm(t.controller->view->searchCondition.get(u"q"_s)), u"x"_s);

    // A string is refused for the page size. The refusal comes before the view is dropped, so a
    // failed change costs no rebuild.
    EXPECT_THROW(t.setValue(u"pageRowNum"_s, Value(u"5"_s)), std::exception);
    EXPECT_TRUE(t.controller->view) << "a refused value keeps the view";
}

// Layout stores its measurements inside the rows of tableData, where getValue() shows them.
// toJson() must leave them out, or saving a table that has been on screen would change its
// document.
TEST(DataTableView, TheDocumentKeepsNoMeasurements) {
    AppScene s(tableDoc(threeColumns + uR"(,"tableData":[{"a":"一\n二\n三\n四","b":"1"}])"_s));
    s.show();
    DataTableT& t = tableOf(s);
    EXPECT_FALSE((*t.getValue(u"tableData"_s).asList())[0].get(u"__maxHeight__"_s).isNull())
        << "the tall cell was measured into the row";
    EXPECT_EQ(base::jsonEncode(t.toJson().get(u"tableData"_s)), uR"([{"a":"一\n二\n三\n四","b":"1"}])"_s);
}

// A sortable column shows one mark: a single direction when it is the sorted one, otherwise the
// mark for both. An empty order type counts as ascending, and an order on c, which cannot be
// sorted, changes nothing, so a and b keep theirs.
TEST(DataTableView, SortMarksFollowTheSortState) {
    struct Case {
        QString extra;
        int down, up, both;
    };
    const Case cases[] = {
        {u""_s, 0, 0, 2},
        {uR"(,"orderKey":"a","orderType":"desc")"_s, 1, 0, 1},
        {uR"(,"orderKey":"b","orderType":"asc")"_s, 0, 1, 1},
        {uR"(,"orderKey":"b","orderType":"")"_s, 0, 1, 1},
        {uR"(,"orderKey":"c","orderType":"desc")"_s, 0, 0, 2},
    };
    for (const auto& c : cases) {
        // Without a frozen left column the mark of column a is drawn once; with one it would be
        // counted twice.
        AppScene s(tableDoc(threeColumns + uR"(,"headerColNumLeft":0)"_s + c.extra), {600, 300});
        s.show();
        int down = 0, up = 0, both = 0;
        // Icons are told apart by code point, so the footer's other icons pass through without
        // being counted.
        for (kit::Element* e : s.host.findElementsOfType<kit::Icon>()) {
            const auto& icon = static_cast<const kit::Icon&>(e->widget()).props.icon;
            if (!icon) continue;
            if (icon->codePoint == 0xE5DB) ++down;
            if (icon->codePoint == 0xE5D8) ++up;
            if (icon->codePoint == 0xE5D7) ++both;
        }
        EXPECT_EQ(down, c.down) << c.extra.toStdString();
        EXPECT_EQ(up, c.up) << c.extra.toStdString();
        EXPECT_EQ(both, c.both) << c.extra.toStdString();
    }
}

namespace {

// Finds the button by its tooltip and gives its centre, ready for a tap. A missing button is
// recorded as a failure and the test goes on with a default offset, so the call also serves as a
// check that the button is there.
kit::Offset footerButton(kit::OffscreenHost& host, const QString& tooltip) {
    for (kit::Element* e : host.findElementsOfType<kit::IconButton>())
        if (static_cast<const kit::IconButton&>(e->widget()).props.tooltip == tooltip) {
            const kit::Rect r = tableBoxRect(e);
            return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        }
    ADD_FAILURE() << "no button " << tooltip.toStdString();
    return {};
}

// Columns of 100 each, so ten of them make 1000 and overflow a 400 wide host. arg() fills in both
// places of %1, which keeps key and title numbered alike.
QString wideColumns(int count) {
    QStringList cols;
    for (int i = 0; i < count; ++i)
        cols << uR"({"key":"k%1","title":"列%1","width":100})"_s.arg(i);
    return u",\"headerColNumLeft\":0,\"tableHeader\":["_s + cols.join(u',') + u"]"_s;
}

} // namespace

TEST(DataTableView, FooterButtonsLoadWrappedPagesAndFlipTheFitting) {
    AppScene s(tableDoc(threeColumns + uR"(,"currentPage":3,"maxPage":3,"pageRowNum":20)"_s), {600, 300});
    auto* onLoadPage = s.lib->define(u"__report_onLoadPage"_s);
    s.show();
    DataTableT& t = tableOf(s);
    struct Case {
        QString tooltip;
        std::int64_t page;
    };
    // Both pages are worked out from page 3 of 3: next wraps to 1, previous gives 2. The stub
    // yields an empty result, and the first load leaves the current page at 3; had it moved to 1,
    // previous would wrap to 3 instead.
    for (const Case& c : {Case{u"下一页"_s, 1}, Case{u"上一页"_s, 2}}) {
        s.host.tap(footerButton(s.host, c.tooltip));
        s.host.pumpAndSettle();
        ASSERT_FALSE(onLoadPage->calls.empty()) << c.tooltip.toStdString();
        const ScriptArgs& a = onLoadPage->calls.back().args;
        EXPECT_EQ(a[0].toInt(), c.page) << c.tooltip.toStdString();
        EXPECT_EQ(a[1].toInt(), 20) << "the page size stays";
    }
    const double width = t.controller->view->tableHeader[0].width;
    // The tooltip names what a tap will do, so it changes with the state: after switching off, the
    // button must be found under the switch-on text.
    s.host.tap(footerButton(s.host, u"关闭列宽自适应"_s));
    s.host.pumpAndSettle();
    EXPECT_FALSE(t.controller->view->enableAutoColumnWidthRowHeight);
    footerButton(s.host, u"开启列宽自适应"_s);
    EXPECT_EQ(t.controller->view->tableHeader[0].width, width) << "the switch resizes nothing";

    auto* onDown = s.lib->define(u"__report_onDownDataTable"_s);
    s.host.tap(footerButton(s.host, u"导出"_s));
    s.host.pumpAndSettle();
    EXPECT_EQ(onDown->calls.size(), 0u) << "the function is looked up when the view is made";
    // Any change of value drops the view, and the rebuilt one looks the functions up again. The
    // same tap that did nothing before now reaches the export function.
    t.setValue(u"currentPage"_s, Value(1));
    s.host.clock().runPending();
    s.host.pumpAndSettle();
    s.host.tap(footerButton(s.host, u"导出"_s));
    s.host.pumpAndSettle();
    EXPECT_EQ(onDown->calls.size(), 1u);
}

// Rows are counted from 0 and -1 stands for none. The tap at y = 75 lies 45 below the header, in
// the second row, which is row 1.
TEST(DataTableView, TappingACellHighlightsItsRow) {
    AppScene s(
        tableDoc(threeColumns +
                 uR"(,"headerColNumLeft":0,"rowDefaultHeight":30.0,"tableData":[{"a":"1"},{"a":"2"},{"a":"3"}])"_s),
        {600, 300});
    s.show();
    DataTableT& t = tableOf(s);
    EXPECT_EQ(t.controller->view->highlightedRow, -1);
    // Under the 30 high header, 30 per row.
    s.host.tap({30, 30 + 30 + 15});
    s.host.pumpAndSettle();
    EXPECT_EQ(t.controller->view->highlightedRow, 1);
    // Row 1 runs from y = 60 to 90; the pixel is read 5 below its top edge.
    EXPECT_GT(s.host.pixel(30, 30 + 30 + 5).alpha(), 0) << "the highlighted row is filled";
}

TEST(DataTableView, DragScrollingMovesPastAThresholdAndStopsAtTheEnds) {
    AppScene s(tableDoc(wideColumns(10)), {400, 300});
    s.show();
    DataTableT& t = tableOf(s);
    // The two read separate controllers, one for the header and one for the body, which must stay
    // at the same offset while the body is dragged.
    const auto offset = [&t] { return t.controller->view->controlTopHeadX->offset(); };
    const auto body = [&t] { return t.controller->view->controlBodyCenterX->offset(); };
    // Five moves of 3 add up to 15 and still do not scroll, so the threshold applies to each move
    // and not to the distance from the press. The jump from 285 to 200 then passes it at once.
    s.host.pointerDown({300, 100});
    for (int i = 0; i < 5; ++i)
        s.host.pointerMove({300.0 - 3 * (i + 1), 100});
    s.host.pumpAndSettle();
    EXPECT_EQ(offset(), 0) << "moves of 5 or less do not scroll";
    s.host.pointerMove({200, 100});
    s.host.pumpAndSettle();
    EXPECT_GT(offset(), 0);
    EXPECT_EQ(body(), offset()) << "the body moves with the header";
    // Back past the start: it stops at 0 rather than staying where it was.
    s.host.pointerMove({400, 100});
    s.host.pumpAndSettle();
    EXPECT_EQ(offset(), 0);
    // Far beyond the last column: the offset ends at the largest extent, not past it.
    s.host.pointerMove({-2000, 100});
    s.host.pumpAndSettle();
    EXPECT_EQ(offset(), t.controller->view->controlTopHeadX->position()->maxScrollExtent());
    s.host.pointerUp();
}

namespace {

// The centre of the last text shown with these words (menus lie over the table).
std::optional<kit::Offset> lastTextCentre(kit::OffscreenHost& host, const QString& data) {
    // Later matches overwrite earlier ones, so when the words stand both in the table and in a
    // menu opened over it, the menu's are the ones tapped. Empty when nothing shows them.
    std::optional<kit::Offset> at;
    for (kit::Element* e : host.findElementsOfType<kit::Text>())
        if (static_cast<const kit::Text&>(e->widget()).props.data == data) {
            const kit::Rect r = tableBoxRect(e);
            at = kit::Offset{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        }
    return at;
}

// Menus open in routes of their own: the table is shown in a navigator, as pages are.
void showInNavigator(AppScene& s) {
    s.host.setRoot(kit::make<kit::Theme>(
        {.data = kit::ThemeData::light(),
         .child = kit::make<kit::Navigator>({.onGenerateRoute = [c = s.root](const kit::RouteSettings& rs) {
             // Without a transition the page is at its final place from the start, so positions
             // read after pumping can be tapped. The builder holds its own copy of the root, as
             // the route may call it again later.
             return kit::makePageRoute({.settings = rs,
                                        .builder = [c](kit::BuildContext&) { return c->builder(); },
                                        .transition = kit::PageTransition::none});
         }})}));
    s.host.pumpAndSettle();
}

} // namespace

TEST(DataTableView, TheSortPopupAndThePageSizeChooserLoadPageOne) {
    // The table starts on page 3, so the page 1 in the calls below can only come from the sort or
    // the page size change.
    AppScene s(tableDoc(threeColumns + uR"(,"headerColNumLeft":0,"currentPage":3,"maxPage":4,"pageRowNum":30)"_s),
               {600, 400});
    auto* onLoadPage = s.lib->define(u"__report_onLoadPage"_s);
    showInNavigator(s);
    struct Step {
        QString header, choice;
        QString args;
    };
    // The steps run in one scene, each on the state the last one left. The final one opens the
    // popup of another column than the sorted one and still clears both order arguments.
    const Step steps[] = {
        {u"乙"_s, u"大到小"_s, uR"([1,30,"b","desc"])"_s},
        {u"乙"_s, u"小到大"_s, uR"([1,30,"b","asc"])"_s},
        {u"甲"_s, u"不排序"_s, uR"([1,30,null,null])"_s},
    };
    for (const Step& step : steps) {
        const auto header = lastTextCentre(s.host, step.header);
        ASSERT_TRUE(header) << step.header.toStdString();
        s.host.tap(*header);
        s.host.pumpAndSettle();
        const auto choice = lastTextCentre(s.host, step.choice);
        ASSERT_TRUE(choice) << step.choice.toStdString() << ": the popup is open";
        s.host.tap(*choice);
        s.host.pumpAndSettle();
        ASSERT_FALSE(onLoadPage->calls.empty());
        const ScriptArgs& a = onLoadPage->calls.back().args;
        EXPECT_EQ(base::jsonEncode(Value::list({a[0], a[1], a[2], a[3]})), step.args) << step.choice.toStdString();
    }
    const std::size_t sortCalls = onLoadPage->calls.size();
    s.host.tap(*lastTextCentre(s.host, u"丙"_s));
    s.host.pumpAndSettle();
    EXPECT_FALSE(lastTextCentre(s.host, u"大到小"_s)) << "a column that cannot be sorted has no popup";
    EXPECT_EQ(onLoadPage->calls.size(), sortCalls);

    // The table has no rows, so the only 30 to be found belongs to the footer's page size.
    const auto size = lastTextCentre(s.host, u"30"_s);
    ASSERT_TRUE(size);
    s.host.tap(*size);
    s.host.pumpAndSettle();
    const auto fifty = lastTextCentre(s.host, u"50"_s);
    ASSERT_TRUE(fifty) << "the page sizes are offered";
    s.host.tap(*fifty);
    s.host.pumpAndSettle();
    const ScriptArgs& a = onLoadPage->calls.back().args;
    EXPECT_EQ(a[0].toInt(), 1) << "page 1 whatever page was shown";
    EXPECT_EQ(a[1].toInt(), 50);
}

// Thirty rows of 30 make 900 in a host 300 high, so there is room to scroll. An offset of exactly
// 40 shows that one wheel event is handled once; if two handlers took it, it would be 80. Going
// back by 100 from there stops at 0.
TEST(DataTableView, TheWheelScrollsTheBodyOnce) {
    QStringList rows;
    for (int i = 0; i < 30; ++i)
        rows << uR"({"a":"%1"})"_s.arg(i);
    AppScene s(tableDoc(threeColumns + uR"(,"rowDefaultHeight":30.0,"tableData":[)"_s + rows.join(u',') + u"]"_s),
               {600, 300});
    s.show();
    DataTableM& v = *tableOf(s).controller->view;
    s.host.scroll({100, 150}, {0, 40});
    s.host.pumpAndSettle();
    EXPECT_EQ(v.verticalController->offset(), 40);
    s.host.scroll({100, 150}, {0, -100});
    s.host.pumpAndSettle();
    EXPECT_EQ(v.verticalController->offset(), 0);
}

TEST(DataTableView, ASortPopupLeftOpenGoesWithTheTable) {
    // Run under the leak checker: the menu's route and its waiter go with the navigator that held them.
    AppScene s(tableDoc(threeColumns + uR"(,"headerColNumLeft":0)"_s), {600, 400});
    showInNavigator(s);
    const auto header = lastTextCentre(s.host, u"乙"_s);
    ASSERT_TRUE(header);
    s.host.tap(*header);
    s.host.pumpAndSettle();
    // Nothing closes the menu after this. The scene is torn down with it open, its members in
    // reverse order: the root and the application are released first, then the host with the
    // navigator.
    ASSERT_TRUE(lastTextCentre(s.host, u"大到小"_s)) << "the popup is open";
}
