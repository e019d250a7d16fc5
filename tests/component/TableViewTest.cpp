// The data grid and the tree view as a user meets them: shown in an application whose script functions record
// their calls, touched through the offscreen host.
#include "ComponentScriptStub.h"

#include "base/Json.h"
#include "base/TextForm.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;
using component_test::AppScene;

namespace {

// Only texts that are built at the moment are found, so lines scrolled out of a lazy list are
// missing. The strings are copied and stay usable after later frames.
std::vector<QString> tableTexts(const kit::OffscreenHost& host) {
    std::vector<QString> out;
    for (kit::Element* e : host.findElementsOfType<kit::Text>())
        out.push_back(static_cast<const kit::Text&>(e->widget()).props.data);
    return out;
}

// Work waiting on the clock runs first, so that the frames pumped afterwards draw what it changed.
void settleTable(AppScene& s) {
    s.host.clock().runPending();
    s.host.pumpAndSettle();
}

// The scene has no background: a line carries a fill when its left edge is not transparent.
bool tinted(AppScene& s, double y) {
    // Any alpha above 0 counts, so a translucent fill is enough: the tree's selection colour
    // 855638016 is 0x33000000, a black with alpha 0x33.
    return s.host.pixel(3, y).alpha() > 0;
}

// The first two records are equal on purpose, to tell marking by position from marking by content.
// The third lacks "qty" and has a key that no column names.
const QString gridData =
    uR"({"title":{"name":"名称","qty":"数量"},"list":[{"name":"苹果","qty":"3"},{"name":"苹果","qty":"3"},{"name":"梨","extra":"x"}]})"_s;

// The data is spliced in as raw JSON, so a caller can also pass null or an object with parts
// missing.
QString gridDoc(const QString& data = gridData) {
    return uR"({"componentType":"DataGridT","componentId":10,"componentAlias":"grid","listData":)"_s + data + u"}"_s;
}

// Line i's middle: under the 50 high caption bar, 40 per line.
double lineY(int i) {
    return 50 + 40 * i + 20;
}

} // namespace

TEST(DataGridView, CaptionsAndCellsInColumnOrder) {
    AppScene s(gridDoc());
    s.show();
    EXPECT_EQ(tableTexts(s.host),
              (std::vector<QString>{u"名称"_s, u"数量"_s, u"苹果"_s, u"3"_s, u"苹果"_s, u"3"_s, u"梨"_s, u""_s}))
        << "a key outside the columns is not shown, a missing one shows empty";
    EXPECT_EQ(s.rect(10).height(), 300) << "the available height";
    EXPECT_TRUE(tinted(s, 25)) << "the caption bar";
    EXPECT_TRUE(s.host.errors().empty());
}

TEST(DataGridView, EqualRowsAreMarkedSeparatelyAndANewRecordClearsTheMark) {
    AppScene s(gridDoc());
    s.show();
    EXPECT_FALSE(tinted(s, lineY(0)) || tinted(s, lineY(1)));
    s.host.tap({200, lineY(1)});
    settleTable(s);
    EXPECT_FALSE(tinted(s, lineY(0))) << "an equal row is another row";
    EXPECT_TRUE(tinted(s, lineY(1)));
    s.host.tap({200, lineY(2)});
    settleTable(s);
    EXPECT_FALSE(tinted(s, lineY(1)));
    EXPECT_TRUE(tinted(s, lineY(2)));

    // The new record has the same content as the old one, yet the mark must go: what counts is
    // that a record was set, not that it differs.
    s.root->setValue(u"listData"_s, base::jsonDecode(gridData));
    settleTable(s);
    EXPECT_FALSE(tinted(s, lineY(0)) || tinted(s, lineY(1)) || tinted(s, lineY(2)));
}

TEST(DataGridView, MissingPartsShowEmpty) {
    const QString cases[] = {u"null"_s, u"{}"_s, uR"({"list":[{"a":"1"}]})"_s, uR"({"title":{"a":"甲"}})"_s,
                             uR"({"title":{"a":null},"list":[{"a":7},3]})"_s};
    for (const QString& data : cases) {
        AppScene s(gridDoc(data));
        s.show();
        EXPECT_TRUE(s.host.errors().empty()) << data.toStdString();
        s.host.tap({200, lineY(0)});
        settleTable(s);
        EXPECT_TRUE(s.host.errors().empty()) << data.toStdString();
    }
    AppScene s(gridDoc(uR"({"title":{"a":null},"list":[{"a":7}]})"_s));
    s.show();
    EXPECT_EQ(tableTexts(s.host), (std::vector<QString>{u""_s, u"7"_s})) << "numbers show their text form";
}

// Inside a scroll view the grid gets no height limit and falls back to 300. Its 20 lines need 800
// below the caption bar, so they do not fit.
TEST(DataGridView, UnboundedHeightGivesThreeHundredAndTheListScrolls) {
    QString rows;
    for (int i = 0; i < 20; ++i)
        rows += (i ? u","_s : QString()) + uR"({"a":"行)"_s + QString::number(i) + u"\"}"_s;
    AppScene s(uR"({"componentType":"SingleChildScrollViewT","componentId":5,"child":)"_s +
               gridDoc(uR"({"title":{"a":"甲"},"list":[)"_s + rows + u"]}"_s) + u"}"_s);
    s.show();
    EXPECT_EQ(s.rect(10).height(), 300);
    const auto before = tableTexts(s.host);
    EXPECT_EQ(std::count(before.begin(), before.end(), u"行19"_s), 0) << "lines beyond the grid are not built";
    // The drag starts inside the list. With 250 left under the caption bar, 800 of lines can
    // scroll by 550, so pulling 600 reaches the end.
    s.host.drag({200, 250}, {0, -600});
    settleTable(s);
    const auto after = tableTexts(s.host);
    EXPECT_EQ(std::count(after.begin(), after.end(), u"行19"_s), 1);
    EXPECT_EQ(std::count(after.begin(), after.end(), u"甲"_s), 1) << "the caption bar stays";
}

namespace {

const QString orgList =
    uR"([{"id":1,"parent_id":0,"name":"总部"},{"id":2,"parent_id":1,"name":"华东"},{"id":3,"parent_id":1,"name":"华南"},{"id":4,"parent_id":0,"name":"仓库"}])"_s;

// Extra keys follow the flags directly, so they must begin with a comma. No item height is given,
// and rowY() relies on the resulting 40 per row.
QString treeDoc(std::int64_t flags, const QString& extra = {}) {
    return uR"({"componentType":"TreeViewT","componentId":20,"componentAlias":"org","showKey":"name","crItemSelected":855638016,"listData":)"_s +
           orgList + u",\"flags\":"_s + QString::number(flags) + extra + u"}"_s;
}

// There is no caption bar here, so rows 0 to 3 have their middles at 20, 60, 100 and 140.
double rowY(int i) {
    return 40 * i + 20;
}

// The checked accesses throw if the call or its argument is missing, which fails the test instead
// of reading past the end.
QString idsArg(const component_test::RecordingFunction& f, std::size_t call) {
    return base::jsonEncode(f.calls.at(call).args.at(0));
}

} // namespace

TEST(TreeView, RowTapsReportTheSelectionAndTheTappedRecord) {
    AppScene s(treeDoc(1));
    // A handler's name is built from the component's alias, here "org", and the event.
    auto* selected = s.lib->define(u"__org_onSelectChanged"_s);
    auto* checkedFn = s.lib->define(u"__org_onCheckChanged"_s);
    s.show();
    EXPECT_EQ(tableTexts(s.host), (std::vector<QString>{u"总部"_s, u"华东"_s, u"华南"_s, u"仓库"_s}));
    s.host.tap({200, rowY(2)});
    settleTable(s);
    ASSERT_EQ(selected->calls.size(), 1u);
    // Row 2 is the third visible row, 华南 with id 3. The event carries the ids first and the whole
    // tapped record second.
    EXPECT_EQ(idsArg(*selected, 0), u"[3]"_s);
    EXPECT_EQ(base::jsonEncode(selected->calls[0].args.at(1)), uR"({"id":3,"parent_id":1,"name":"华南"})"_s);
    s.host.tap({200, rowY(2)});
    settleTable(s);
    EXPECT_EQ(selected->calls.size(), 1u) << "the selected row again changes nothing";
    EXPECT_TRUE(checkedFn->calls.empty());
    EXPECT_TRUE(s.root->toJson().get(u"listData").isList()) << "nothing is written back";
}

TEST(TreeView, ExpandArrowAndCheckBoxesAtTheIndentOrAtTheRight) {
    struct Case {
        const char* what;
        std::int64_t flags;
        double arrowX;
        double checkX;
    };
    // Rows 400 wide, 40 high: boxes at the left start at the indent (0 for a top row).
    const Case cases[] = {
        {"at the indent", 0x10 | 0x20 | 0x40, 20, 60},
        {"at the right", 0x08 | 0x10 | 0x20 | 0x40, 380, 340},
    };
    for (const auto& c : cases) {
        AppScene s(treeDoc(c.flags));
        auto* checkedFn = s.lib->define(u"__org_onCheckChanged"_s);
        auto* selected = s.lib->define(u"__org_onSelectChanged"_s);
        s.show();
        EXPECT_EQ(tableTexts(s.host).size(), 2u) << c.what << ": parents start collapsed without bit 1";
        s.host.tap({c.arrowX, rowY(0)});
        settleTable(s);
        EXPECT_EQ(tableTexts(s.host).size(), 4u) << c.what;
        // Once 总部 is expanded, row 1 is 华东 with id 2. Checking it makes 总部 partial, and a partial
        // parent is reported as well.
        s.host.tap({c.checkX, rowY(1)});
        settleTable(s);
        ASSERT_EQ(checkedFn->calls.size(), 1u) << c.what;
        EXPECT_EQ(idsArg(*checkedFn, 0), u"[1,2]"_s) << c.what << ": the parent is partially checked";
        // Tapping the partial parent checks its whole subtree rather than clearing it, which adds
        // id 3.
        s.host.tap({c.checkX, rowY(0)});
        settleTable(s);
        ASSERT_EQ(checkedFn->calls.size(), 2u) << c.what;
        EXPECT_EQ(idsArg(*checkedFn, 1), u"[1,2,3]"_s) << c.what;
        EXPECT_TRUE(selected->calls.empty()) << c.what << ": box taps select nothing";
    }
}

TEST(TreeView, ANewListOfTheSameLengthIsANewTree) {
    AppScene s(treeDoc(1));
    auto* selected = s.lib->define(u"__org_onSelectChanged"_s);
    s.show();
    s.host.tap({200, rowY(1)});
    settleTable(s);
    ASSERT_EQ(selected->calls.size(), 1u);
    EXPECT_TRUE(tinted(s, rowY(1)));
    // Same length, another shape: 华东 moves to the top level.
    s.root->setValue(
        u"listData"_s,
        base::jsonDecode(
            uR"([{"id":1,"parent_id":0,"name":"总部"},{"id":2,"parent_id":0,"name":"华东"},{"id":3,"parent_id":1,"name":"华南"},{"id":4,"parent_id":0,"name":"仓库"}])"_s));
    settleTable(s);
    // 华南 is now the only child of 总部 and takes row 1, where 华东 was selected before.
    EXPECT_EQ(tableTexts(s.host), (std::vector<QString>{u"总部"_s, u"华南"_s, u"华东"_s, u"仓库"_s}));
    EXPECT_FALSE(tinted(s, rowY(1))) << "the selection went with the old tree";
    s.host.tap({200, rowY(1)});
    settleTable(s);
    EXPECT_EQ(selected->calls.size(), 2u) << "the position tapped in the old tree selects in the new one";
    EXPECT_TRUE(tinted(s, rowY(1)));
    // A refresh of an unchanged shape keeps the user's states.
    s.host.tap({200, rowY(3)});
    settleTable(s);
    EXPECT_TRUE(tinted(s, rowY(3)));
    EXPECT_EQ(selected->calls.size(), 3u);
    // An update without new data rebuilds the view from the same shape, so the selection must
    // remain.
    s.root->update();
    settleTable(s);
    EXPECT_TRUE(tinted(s, rowY(3)));
}

TEST(TreeView, StatesSurviveScrollingOutOfALazyList) {
    // The tree is 160 high and the box after it 3000, so there is enough to scroll the tree
    // completely out of the list.
    AppScene s(uR"({"componentType":"ListViewT","componentId":30,"children":[)"_s + treeDoc(1) +
               uR"(,{"componentType":"SizedBoxT","componentId":31,"height":3000.0}]})"_s);
    s.show();
    s.host.tap({200, rowY(1)});
    settleTable(s);
    ASSERT_TRUE(tinted(s, rowY(1)));
    s.host.drag({200, 250}, {0, -1500});
    settleTable(s);
    EXPECT_FALSE(tinted(s, rowY(1))) << "the tree is out of sight";
    s.host.drag({200, 50}, {0, 1500});
    settleTable(s);
    // The row positions hold only at the very top, so a second pull makes sure of reaching it
    // should the first fall short.
    s.host.drag({200, 50}, {0, 600});
    settleTable(s);
    EXPECT_TRUE(tinted(s, rowY(1)));
}
