// The repeating list against the stand-in: paging, stale answers, refresh, load-more to the no-more mark, reorder,
// rows and their keys, memory over a long scroll, and scrolling a row into view.
#include "ListServerTest.h"
#include "kit/material/Progress.h"

#include "base/Json.h"
#include "engine/ComponentTypeError.h"
#include "kit/scroll/PullToRefresh.h"
#include "kit/scroll/ScrollController.h"
#include "kit/scroll/ScrollPosition.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;
using engine_test::StubFunction;
using list_test::ListServerTest;

namespace {

TEST(RepeatingListModel, KeysJsonAndCopies) {
    auto app = engine_test::parseApp(engine_test::json(R"({"componentType":"AppT","componentId":1,"pageList":[
      {"componentType":"PageT","componentId":2,"child":{"componentType":"ForLaYouT","componentId":3,"componentAlias":"l",
        "data":[{"a":1}],"scrollMode":"禁止滚动","direction":"sideways","pageRowNum":"15","net":"x"}}]})"));
    auto* list = dynamic_cast<ForLaYouT*>(app->componentById(3));
    ASSERT_TRUE(list);
    QStringList keys;
    for (const auto& [key, type] : list->getKeyValueType(ComponentKeyType::all))
        keys << key + u':' + type;
    EXPECT_EQ(
        keys.join(u' '),
        u"data:List flexibleLayout:bool dragSort:bool onDragSort:function scrollMode:ScrollPhysics shrinkWrap:bool "
        u"direction:Axis onItemBuild:function child:Component item:dynamic index:int nexus:Map maxPage:int "
        u"currentPage:int enableRefresh:bool enableLoadMore:bool showEmptyTips:bool emptyTipsText:String "
        u"noMoreTipsText:String onLoadPage:function keyNexus:dynamic pageRowNum:int total:int net:int"_s);
    EXPECT_EQ(list->getValueType(u"item"_s), u"Map"_s);
    EXPECT_EQ(
        base::jsonEncode(list->toJson()),
        uR"({"componentType":"ForLaYouT","componentId":3,"data":[{"a":1}],"flexibleLayout":false,"dragSort":false,)"
        uR"("scrollMode":"禁止滚动","direction":null,"child":null,"componentAlias":"l","enableRefresh":null,)"
        uR"("enableLoadMore":null,"showEmptyTips":false,"emptyTipsText":null,"noMoreTipsText":null,)"
        uR"("shrinkWrap":null,"keyNexus":null,"pageRowNum":15,"net":null})"_s);
    EXPECT_EQ(list->nexusName(u"dataList"_s), u"data"_s);

    list->currentPage = 4;
    CloneMap map;
    auto copy = std::dynamic_pointer_cast<ForLaYouT>(list->clone(nullptr, {}, -1, map));
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->currentPage);
    EXPECT_NE(copy->data.asList(), list->data.asList()) << "a deep copy";
    EXPECT_NE(copy->scrollController, list->scrollController);
}

class RepeatingList : public ListServerTest {
protected:
    void loadPage(Value params = {}, Value page = {}, Value rows = {}) {
        await(ForLaYouT::loadPage(list, std::move(params), std::move(page), std::move(rows)));
    }
    QString figures() const {
        auto n = [](const std::optional<std::int64_t>& v) { return v ? QString::number(*v) : u"null"_s; };
        return n(list->currentPage) + u'/' + n(list->maxPage) + u'/' + n(list->pageRowNum) + u'/' + n(list->total);
    }
    double offset() const { return list->scrollController->position()->pixels(); }
    bool textShown(const QString& text) const {
        for (kit::Element* e : host.findElementsOfType<kit::Text>())
            if (static_cast<const kit::Text&>(e->widget()).props.data == text) return true;
        return false;
    }
    void ensureVisible(std::int64_t index, int delayMs = 100, std::chrono::microseconds duration = {}) {
        await(ForLaYouT::ensureVisible(list, index, delayMs, duration));
    }
    // Lets the rows that came into view be built and laid out.
    void settle() {
        for (int i = 0; i < 4; ++i)
            host.pump(std::chrono::milliseconds(16));
    }
};

TEST_F(RepeatingList, FirstPageReplacesLaterPagesAppendAbsentFiguresStay) {
    load();
    loadPage();
    const auto sent = server.received().back();
    EXPECT_NE(sent.query.find("current_page=1"), std::string::npos);
    EXPECT_NE(sent.query.find("per_page=30"), std::string::npos);
    EXPECT_EQ(list->recordCount(), 30);
    EXPECT_EQ(figures(), u"1/334/30/10000"_s);

    loadPage({}, Value(3));
    EXPECT_EQ(list->recordCount(), 60);
    EXPECT_EQ((*list->data.asList())[30].get(u"id").toInt(), 61);
    EXPECT_EQ(figures(), u"3/334/30/10000"_s);

    // A page without figures keeps them, but it is the current page; the page name in params is sent but page 1
    // still replaces.
    loadPage(engine_test::json(R"({"bare":"1","current_page":9})"), Value(1));
    EXPECT_NE(server.received().back().query.find("current_page=9"), std::string::npos);
    EXPECT_EQ(ids(), u"1"_s);
    EXPECT_EQ(figures(), u"1/334/30/10000"_s);

    // A failure changes nothing.
    loadPage(engine_test::json(R"({"fail":"1"})"), Value(1));
    EXPECT_EQ(ids(), u"1"_s);
    EXPECT_EQ(figures(), u"1/334/30/10000"_s);
}

TEST_F(RepeatingList, WithoutADataSourceTheScriptLoadsThePage) {
    load(R"(,"net":null)");
    StubFunction* onLoadPage = lib->define(u"__list_onLoadPage"_s);
    loadPage();
    loadPage({}, Value(4), Value(12));
    ASSERT_EQ(onLoadPage->calls.size(), 2u);
    EXPECT_EQ(onLoadPage->calls[0].args[0].toInt(), 1);
    EXPECT_EQ(onLoadPage->calls[0].args[1].toInt(), 30);
    EXPECT_EQ(onLoadPage->calls[1].args[0].toInt(), 4);
    EXPECT_EQ(onLoadPage->calls[1].args[1].toInt(), 12);
    EXPECT_TRUE(server.received().empty());
}

TEST_F(RepeatingList, StaleAnswersOfOverlappingCallsAreDropped) {
    load();
    bool slowDone = false;
    auto slow = [](std::shared_ptr<ForLaYouT> l, bool& done) -> QCoro::Task<void> {
        co_await ForLaYouT::loadPage(std::move(l), engine_test::json(R"({"slow":"1"})"), Value(1), Value(5));
        done = true;
    };
    TqNorm::spawn(slow(list, slowDone));
    loadPage({}, Value(1), Value(5));
    EXPECT_EQ((*list->data.asList())[0].get(u"name").toString(), u"商品1"_s);
    ASSERT_TRUE(spinUntil([&slowDone] { return slowDone; }));
    EXPECT_EQ((*list->data.asList())[0].get(u"name").toString(), u"商品1"_s);
    EXPECT_EQ(list->recordCount(), 5);
}

// While a page is asked for, the list shows a bar along its top over the rows it has; the bar goes with the answer.
TEST_F(RepeatingList, AListWaitingForItsDataShowsThatItWaits) {
    load();
    loadPage({}, Value(1), Value(5));
    show();
    auto waitingBars = [this] { return host.findElementsOfType<kit::LinearProgressIndicator>().size(); };
    EXPECT_EQ(waitingBars(), 0u);
    bool slowDone = false;
    auto slow = [](std::shared_ptr<ForLaYouT> l, bool& done) -> QCoro::Task<void> {
        co_await ForLaYouT::loadPage(std::move(l), engine_test::json(R"({"slow":"1"})"), Value(1), Value(5));
        done = true;
    };
    TqNorm::spawn(slow(list, slowDone));
    // The host's frames do not turn the event loop: the answer cannot come in meanwhile.
    host.pump(std::chrono::milliseconds(16));
    EXPECT_EQ(waitingBars(), 1u);
    EXPECT_EQ(list->recordCount(), 5) << "the rows stay under the bar";
    ASSERT_TRUE(spinUntil([&slowDone] { return slowDone; }));
    host.pump(std::chrono::milliseconds(16));
    EXPECT_EQ(waitingBars(), 0u);
}

// An empty list waiting for its data keeps its empty tip until the answer: the tip would tell of no rows before any
// came. An answer without rows shows it again.
TEST_F(RepeatingList, AnEmptyListShowsItsEmptyTipOnlyOnceItsAnswerHasNoRows) {
    for (const char* extra : {R"(,"showEmptyTips":true,"emptyTipsText":"没有找到")",
                              R"(,"showEmptyTips":true,"emptyTipsText":"没有找到","enableRefresh":true)"}) {
        SCOPED_TRACE(extra);
        load(extra);
        loadPage(engine_test::json(R"({"slowEmpty":"1"})"), Value(1), Value(5));
        show();
        EXPECT_TRUE(textShown(u"没有找到"_s));
        bool done = false;
        auto slow = [](std::shared_ptr<ForLaYouT> l, bool& done) -> QCoro::Task<void> {
            co_await ForLaYouT::loadPage(std::move(l), engine_test::json(R"({"slowEmpty":"1"})"), Value(1), Value(5));
            done = true;
        };
        TqNorm::spawn(slow(list, done));
        // The host's frames do not turn the event loop: the answer cannot come in meanwhile.
        host.pump(std::chrono::milliseconds(16));
        EXPECT_FALSE(textShown(u"没有找到"_s)) << "the tip waits for the answer";
        ASSERT_TRUE(spinUntil([&done] { return done; }));
        host.pump(std::chrono::milliseconds(16));
        EXPECT_EQ(list->recordCount(), 0);
        EXPECT_TRUE(textShown(u"没有找到"_s));
    }
}

TEST_F(RepeatingList, RefreshSendsTheLastParametersAgainAndLoadMoreEndsWithTheNoMoreMark) {
    load(R"(,"enableRefresh":true,"enableLoadMore":true)");
    loadPage(engine_test::json(R"({"small":"1"})"), Value(1), Value(5));
    EXPECT_EQ(figures(), u"1/2/5/7"_s);
    // Five rows of 50 overflow the view, so the list can reach its end.
    show({400, 200});
    EXPECT_FALSE(textShown(u"没有更多了"_s));

    server.clearReceived();
    list->callRefresh();
    ASSERT_TRUE(spinUntil([this] { return !server.received().empty() && !list->refreshController->refreshing(); }));
    const auto sent = server.received().back();
    EXPECT_NE(sent.query.find("small=1"), std::string::npos);
    EXPECT_NE(sent.query.find("current_page=1"), std::string::npos);
    EXPECT_EQ(ids(), u"1,2,3,4,5"_s);

    // Pull up past the end: the next page comes and the last row carries the mark.
    host.drag({200, 150}, {0, -150}, 10);
    ASSERT_TRUE(spinUntil([this] { return list->recordCount() == 7; }));
    EXPECT_EQ(figures(), u"2/2/5/7"_s);
    settle();
    list->scrollController->jumpTo(list->scrollController->position()->maxScrollExtent());
    settle();
    EXPECT_TRUE(textShown(u"没有更多了"_s));

    // With the last page in, pulling up asks for nothing more.
    server.clearReceived();
    host.drag({200, 150}, {0, -150}, 10);
    int turns = 0;
    spinUntil([&turns] { return ++turns > 40; });
    EXPECT_TRUE(server.received().empty()) << server.received().front().query;
}

// A later page whose answer carries no paging figures still counts as loaded: pulling up asks for the page after
// it, and a page that is in already is never appended again.
TEST_F(RepeatingList, EachPageGoesInOnceWhateverFiguresComeWithIt) {
    load(R"(,"enableLoadMore":true)");
    loadPage(engine_test::json(R"({"figureless":"1"})"), Value(1), Value(5));
    EXPECT_EQ(figures(), u"1/3/5/12"_s);
    show({400, 200});
    auto pullUpAtTheEnd = [this](int records) {
        settle();
        list->scrollController->jumpTo(list->scrollController->position()->maxScrollExtent());
        settle();
        host.drag({200, 150}, {0, -150}, 10);
        return spinUntil([this, records] { return list->recordCount() >= records; });
    };
    ASSERT_TRUE(pullUpAtTheEnd(10));
    EXPECT_EQ(ids(), u"1,2,3,4,5,6,7,8,9,10"_s);
    EXPECT_EQ(list->currentPage, 2) << "the page that came in, as the answer does not say";
    ASSERT_TRUE(pullUpAtTheEnd(12));
    EXPECT_NE(server.received().back().query.find("current_page=3"), std::string::npos)
        << server.received().back().query;
    EXPECT_EQ(ids(), u"1,2,3,4,5,6,7,8,9,10,11,12"_s);

    // Asked for again, a page that is in adds nothing.
    loadPage(engine_test::json(R"({"figureless":"1"})"), Value(2));
    EXPECT_EQ(ids(), u"1,2,3,4,5,6,7,8,9,10,11,12"_s);
}

TEST_F(RepeatingList, ReorderMovesTheRecordAndTellsTheScript) {
    load(R"(,"dragSort":true,"data":[{"id":1},{"id":2},{"id":3},{"id":4},{"id":5}])");
    StubFunction* sorted = lib->define(u"__list_onDragSort"_s);
    show();
    list->reorder(0, 3);
    EXPECT_EQ(ids(), u"2,3,1,4,5"_s);
    ASSERT_TRUE(spinUntil([sorted] { return !sorted->calls.empty(); }));
    EXPECT_EQ(sorted->calls[0].args[0].toInt(), 0);
    EXPECT_EQ(sorted->calls[0].args[1].toInt(), 2);
}

TEST_F(RepeatingList, RowsAreCopiesReachedByNexusAndRowKeys) {
    load(R"(,"data":[{"id":1},{"id":2},{"id":3}],"showEmptyTips":true)");
    StubFunction* built = lib->define(u"__list_onItemBuild"_s);
    show();
    settle();
    ASSERT_EQ(list->keptRowCount(), 3u);
    ASSERT_GE(built->calls.size(), 3u);
    const Value nexus = list->indexGetNexus(1);
    ASSERT_TRUE(nexus.isMap());
    Component* cell = nexus.get(u"cell").asWeak<Component>();
    ASSERT_TRUE(cell);
    EXPECT_NE(cell, app->componentById(5)) << "a copy, not the template";
    EXPECT_EQ(nexus.get(u"cpe5").asWeak(), nexus.get(u"cell").asWeak());
    EXPECT_EQ(list->getValue(u"index"_s, cell).toInt(), 1);
    EXPECT_EQ(list->getValue(u"item"_s, cell).get(u"id").toInt(), 2);
    EXPECT_TRUE(list->getValue(u"item"_s, list.get()).isNull());
    EXPECT_TRUE(list->indexGetNexus(-1).isNull());
    EXPECT_TRUE(list->indexGetNexus(3).isNull());

    // Setting "item" from inside row 2 replaces its record and builds it again.
    const std::size_t before = built->calls.size();
    list->setValue(u"item"_s, engine_test::json(R"({"id":20})"), cell);
    EXPECT_EQ(ids(), u"1,20,3"_s);
    EXPECT_GT(built->calls.size(), before);

    // Data that is no list is refused with a toast; an empty list shows the empty view.
    list->setValue(u"data"_s, Value(3));
    EXPECT_EQ(toasts.texts().last(), u"循环视图的data类型只能是[List],但却设置为[int]了,请检测！"_s);
    EXPECT_EQ(list->recordCount(), 3);
    list->setValue(u"data"_s, Value::list());
    settle();
    EXPECT_TRUE(textShown(u"喔!空空如也..."_s));
    EXPECT_EQ(list->keptRowCount(), 0u) << "rows beyond the data are released";
}

// A row is a copy outside the list's slots; its parent is the list, so the list and what holds it are above the row
// and a row's slot refuses them as it refuses any component that holds it.
TEST_F(RepeatingList, ARowsSlotRefusesItsListAndItsPage) {
    load(R"(,"data":[{"id":1},{"id":2}])");
    lib->define(u"__list_onItemBuild"_s);
    show();
    settle();
    ASSERT_EQ(list->keptRowCount(), 2u);
    Component* cell = list->indexGetNexus(0).get(u"cell").asWeak<Component>();
    ASSERT_TRUE(cell);
    for (Component* above : {static_cast<Component*>(list.get()), static_cast<Component*>(app->pages().at(0))})
        EXPECT_THROW(cell->setValue(u"child"_s, Value::weak(*above)), ComponentTypeError)
            << above->componentType.toStdString();
    settle();
    EXPECT_FALSE(cell->slotChild(u"child"_s));
    EXPECT_EQ(list->keptRowCount(), 2u);
}

TEST_F(RepeatingList, EveryLayoutShowsTheEmptyViewWithoutRecords) {
    const char* const layouts[] = {R"(,"data":[],"showEmptyTips":true)",
                                   R"(,"data":[],"showEmptyTips":true,"enableLoadMore":true)",
                                   R"(,"data":[],"showEmptyTips":true,"dragSort":true)",
                                   R"(,"data":[],"showEmptyTips":true,"flexibleLayout":true)"};
    for (const char* layout : layouts) {
        SCOPED_TRACE(layout);
        load(layout);
        show();
        settle();
        EXPECT_TRUE(textShown(u"喔!空空如也..."_s));
    }
    // Without the flag the view stays empty.
    load(R"(,"data":[])");
    show();
    EXPECT_FALSE(textShown(u"喔!空空如也..."_s));
}

TEST_F(RepeatingList, LongScrollKeepsRowsAndRegistryBounded) {
    load();
    loadPage({}, Value(1), Value(3000));
    show({400, 600});
    std::size_t registeredAtStart = 0;
    for (int step = 0; step < 300; ++step) {
        list->scrollController->jumpTo(step * 500.0);
        settle();
        if (step == 2) registeredAtStart = app->componentMap.size();
    }
    EXPECT_LE(list->keptRowCount(), ForLaYouT::kKeptRows + 20);
    EXPECT_LE(app->componentMap.size(), registeredAtStart + 2 * (ForLaYouT::kKeptRows + 20));
}

TEST_F(RepeatingList, RevealScrollsAsLittleAsItCan) {
    load(R"(,"data":[)"
         R"({"id":0},{"id":1},{"id":2},{"id":3},{"id":4},{"id":5},{"id":6},{"id":7},{"id":8},{"id":9},)"
         R"({"id":10},{"id":11},{"id":12},{"id":13},{"id":14},{"id":15},{"id":16},{"id":17},{"id":18},{"id":19}])");
    show({400, 300});
    settle();
    struct Case {
        const char* name;
        double start;
        std::int64_t index;
        double expected;
    };
    // Rows are 50 high in a 300 high view.
    const Case cases[] = {
        {"fully visible", 0, 1, 0},
        {"just below", 0, 7, 100},
        {"above", 500, 2, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->scrollController->jumpTo(c.start);
        settle();
        ensureVisible(c.index);
        EXPECT_EQ(offset(), c.expected);
    }
    // Animated: the same end, reached over the duration.
    list->scrollController->jumpTo(0);
    settle();
    ensureVisible(7, 100, std::chrono::milliseconds(300));
    EXPECT_EQ(offset(), 100);

    // A row taller than the view that starts below the visible start stays where it is.
    host.setSize({400, 40});
    list->scrollController->jumpTo(0);
    settle();
    ensureVisible(3);
    EXPECT_EQ(offset(), 0);
}

TEST_F(RepeatingList, FarRowsArePagedToAndUnreachableRowsStop) {
    load();
    loadPage({}, Value(1), Value(1000));
    EXPECT_TRUE(await([](std::shared_ptr<ForLaYouT> l) -> QCoro::Task<bool> {
        // Before any row was built nothing happens.
        co_await ForLaYouT::ensureVisible(l, 5, 100, {});
        co_return l->scrollController->hasClients() == false;
    }(list)));
    show({400, 300});
    settle();
    ensureVisible(500);
    const CloneCpeData* row = list->rowAt(500);
    ASSERT_TRUE(row && row->component && row->component->context);
    // The row's end meets the view's end.
    EXPECT_EQ(offset(), 501 * 50 - 300);
    ensureVisible(-1);
    ensureVisible(1000);
    EXPECT_EQ(offset(), 501 * 50 - 300);

    // A wrapping flow has no scroll position: the call ends instead of turning pages forever.
    list->setValue(u"flexibleLayout"_s, Value(true));
    settle();
    ensureVisible(999);
}

} // namespace
