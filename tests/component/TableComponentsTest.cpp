// The grid and tree descriptors by their key tables, and the tree's placing, selection and checking rules on
// small record lists.
#include "ComponentConformance.h"

#include "base/Json.h"
#include "base/TextForm.h"
#include "component/middleWidget/TreeViewModel.h"

#include <QtCore/QRegularExpression>

using namespace Qt::Literals::StringLiterals;
using base::Value;
using namespace tree_view;

namespace {

// Each row pairs a component type with the JSON texts its descriptor is held to. The palette and
// absent texts are equal for DataGridT, but for TreeViewT they differ: flags is 1 and itemHeight
// 40.0 in the first, null in the second, so filled-in values and missing ones must not be mixed
// up. An empty wrongKey gives no wrong-typed value to try, while TreeViewT offers flags as the
// text "3". In its full text flags is 115, which is 64 + 32 + 16 + 2 + 1.
std::vector<ConformanceRow> tableRows() {
    return {
        {.type = u"DataGridT"_s,
         .palette = uR"({"componentType":"DataGridT","componentId":null,"componentAlias":null,"listData":null})"_s,
         .absent = uR"({"componentType":"DataGridT","componentId":null,"componentAlias":null,"listData":null})"_s,
         .wrongKey = {},
         .wrongValue = {},
         .rightKey = u"listData"_s,
         .rightValue = uR"({"title":{"a":"甲"},"list":[{"a":"1"}]})"_s,
         .full =
             uR"({"componentType":"DataGridT","componentId":7,"componentAlias":"grid","listData":{"title":{"name":"名称","qty":"数量"},"list":[{"name":"苹果","qty":"3"},{"name":"梨","qty":"5"}]}})"_s},
        {.type = u"TreeViewT"_s,
         .palette =
             uR"({"componentType":"TreeViewT","componentId":null,"componentAlias":null,"listData":[],"showKey":null,"idChild":"id","idParent":"parent_id","flags":1,"itemHeight":40.0,"crItemSelected":855638016,"crItemNormal":null,"crCheckbox":4280391411,"argCheckedIds":[],"rootValue":0,"physics":"禁止滚动","extraWidget":null})"_s,
         .absent =
             uR"({"componentType":"TreeViewT","componentId":null,"componentAlias":null,"listData":null,"showKey":null,"idChild":null,"idParent":null,"flags":null,"itemHeight":null,"crItemSelected":null,"crItemNormal":null,"crCheckbox":null,"argCheckedIds":null,"rootValue":null,"physics":null,"extraWidget":null})"_s,
         .wrongKey = u"flags"_s,
         .wrongValue = uR"("3")"_s,
         .rightKey = u"itemHeight"_s,
         .rightValue = uR"(32.0)"_s,
         .full =
             uR"({"componentType":"TreeViewT","componentId":1,"componentAlias":"org","listData":[{"id":1,"parent_id":0,"name":"总部"},{"id":2,"parent_id":1,"name":"门店"}],"showKey":"name","idChild":"id","idParent":"parent_id","flags":115,"itemHeight":36.0,"crItemSelected":855638016,"crItemNormal":4294967295,"crCheckbox":4280391411,"argCheckedIds":[2],"rootValue":0,"physics":"弹性特性","extraWidget":{"componentType":"SizedBoxT","componentId":2,"componentAlias":"tag","width":20.0,"height":20.0,"child":null}})"_s,
         .notWritten = {u"onSelectChanged"_s, u"onCheckChanged"_s}},
    };
}

} // namespace

// One instance of every conformance test is made per row, so a row added to tableRows() is covered
// without further code. The rows are fetched while tests are being registered, before a test body
// runs, so tableRows() must not depend on anything a test sets up.
INSTANTIATE_TEST_SUITE_P(Table, ComponentConformance, ::testing::ValuesIn(tableRows()), conformanceName);

namespace {

// Only the list, the checked ids and the flags are set; the key names and the root value keep the
// defaults of TreeSettings, which is why the records below use "id", "parent_id" and a root parent
// of 0. The default flags of 1 start every parent expanded.
TreeSettings treeOf(const QString& records, std::int64_t flags = 1, const QString& checked = u"[]"_s) {
    return {.listData = base::jsonDecode(records), .checkedIds = base::jsonDecode(checked), .flags = flags};
}

// The placed nodes as "id@level" in placement order.
QString placed(const TreeModel& m, const Value& list) {
    QStringList out;
    // A lambda cannot name itself through auto, so the recursion goes through a std::function
    // captured by reference.
    std::function<void(const TreeItemInfo&)> walk = [&](const TreeItemInfo& n) {
        // A node holds no id, only its position in the source list. The list passed in must
        // therefore be the one the model was built from, or the ids belong to other records.
        out << base::textForm(list.asList()->operator[](n.dataIndex).get(u"id")) + u"@"_s + QString::number(n.level);
        for (const auto& c : n.children)
            walk(*c);
    };
    // The walk follows children without asking whether a node is expanded, so collapsed subtrees
    // are included here, unlike in visible().
    for (const auto& n : m.top())
        walk(*n);
    return out.join(u' ');
}

// Uses rows(), which leaves out what lies under a collapsed parent, and gives the ids alone,
// without levels.
QString visible(const TreeModel& m, const Value& list) {
    QStringList out;
    for (const TreeItemInfo* n : m.rows())
        out << base::textForm(list.asList()->operator[](n->dataIndex).get(u"id"));
    return out.join(u' ');
}

// Returns the model's own node, so toggling or selecting it changes the model. The countdown sits
// behind the id comparison and so counts matches only: with nth 1 the first match lowers it to 0
// and the second is returned.
TreeItemInfo& nodeWithId(TreeModel& m, const Value& list, std::int64_t id, int nth = 0) {
    for (TreeItemInfo* n : m.rows())
        if (list.asList()->operator[](n->dataIndex).get(u"id").toInt(-1) == id && nth-- == 0) return *n;
    // A node under a collapsed parent counts as absent too, so a test must expand the parents
    // first. The exception makes the running test fail.
    throw std::runtime_error("no visible row with that id");
}

// Node 1 holds 2 and 3, node 2 holds 4, and 5 stands alone at the top. List order is 1 2 3 4 5 but
// placement order is 1 2 4 3 5, so a mix-up of the two shows in the results.
const QString shop =
    uR"([{"id":1,"parent_id":0},{"id":2,"parent_id":1},{"id":3,"parent_id":1},{"id":4,"parent_id":2},{"id":5,"parent_id":0}])"_s;

} // namespace

TEST(TreeModel, PlacesRecordsDepthFirstUnderEveryMatchingParent) {
    struct Case {
        const char* what;
        QString records;
        QString placed;
    };
    // A record may be placed several times, but not twice on one path from the root, which is what
    // ends the loops. For the record 0 whose parent is 0: it matches the root value and lands at
    // level 0, is not repeated below itself, and record 1 is placed both under it and at the top,
    // giving "0@0 1@1 1@0". In the loop of two, the second record with id 1 is another record, so
    // it still appears at level 2 before the path stops.
    const Case cases[] = {
        {"empty list", u"[]"_s, u""_s},
        {"depth first, siblings in list order", shop, u"1@0 2@1 4@2 3@1 5@0"_s},
        {"child listed before its parent", uR"([{"id":2,"parent_id":1},{"id":1,"parent_id":0}])"_s, u"1@0 2@1"_s},
        {"parent names no placed node", uR"([{"id":1,"parent_id":0},{"id":2,"parent_id":9}])"_s, u"1@0"_s},
        {"a text never equals a number", uR"([{"id":1,"parent_id":"0"},{"id":2,"parent_id":0}])"_s, u"2@0"_s},
        {"two nodes of one id: placed under both",
         uR"([{"id":1,"parent_id":0},{"id":1,"parent_id":0},{"id":2,"parent_id":1}])"_s, u"1@0 2@1 1@0 2@1"_s},
        {"a record that is its own parent", uR"([{"id":0,"parent_id":0},{"id":1,"parent_id":0}])"_s, u"0@0 1@1 1@0"_s},
        {"a loop of two below the root", uR"([{"id":1,"parent_id":0},{"id":2,"parent_id":1},{"id":1,"parent_id":2}])"_s,
         u"1@0 2@1 1@2"_s},
        {"records that are no maps", uR"([3,null,{"id":1,"parent_id":0}])"_s, u"1@0"_s},
    };
    for (const auto& c : cases) {
        TreeModel m;
        const TreeSettings s = treeOf(c.records);
        m.build(s, true);
        EXPECT_EQ(placed(m, s.listData), c.placed) << c.what;
        // Dropping each @ with its digit turns "1@0 2@1" into "1 2". The pattern takes a single
        // digit, so the cases must stay below ten levels.
        EXPECT_EQ(visible(m, s.listData),
                  c.placed.isEmpty() ? QString() : QString(c.placed).remove(QRegularExpression(u"@\\d"_s)))
            << c.what << ": every parent starts expanded by default";
    }
}

// With flags 0 no parent starts expanded, so only the top nodes 1 and 5 are rows. Each node is
// looked up again just before its toggle because it has to be visible at that moment.
TEST(TreeModel, CollapsedParentsHideTheirSubtree) {
    TreeModel m;
    const TreeSettings s = treeOf(shop, 0);
    m.build(s, true);
    EXPECT_EQ(visible(m, s.listData), u"1 5"_s);
    m.toggleExpanded(nodeWithId(m, s.listData, 1));
    EXPECT_EQ(visible(m, s.listData), u"1 2 3 5"_s);
    m.toggleExpanded(nodeWithId(m, s.listData, 2));
    EXPECT_EQ(visible(m, s.listData), u"1 2 4 3 5"_s);
    m.toggleExpanded(nodeWithId(m, s.listData, 1));
    EXPECT_EQ(visible(m, s.listData), u"1 5"_s) << "the child keeps its own expansion while hidden";
    // One toggle on node 1 brings back node 4 as well, since node 2 was never collapsed itself.
    m.toggleExpanded(nodeWithId(m, s.listData, 1));
    EXPECT_EQ(visible(m, s.listData), u"1 2 4 3 5"_s);
}

TEST(TreeModel, SelectionSingleMultipleAndLeavesOnly) {
    // The id to select, whether select() must report a change, and the encoded ids expected
    // afterwards.
    struct Step {
        std::int64_t id;
        bool changes;
        QString ids;
    };
    struct Case {
        const char* what;
        std::int64_t flags;
        std::vector<Step> steps;
    };
    // A single selection cannot be taken back by a second tap: selecting 2 again returns false and
    // leaves [2]. With multiSelect a second tap removes the node, and ids follow placement, so 3
    // then 1 gives [1,3]. With leavesOnly, selecting parent 1 still returns true although the ids
    // stay empty, because parents are left out of the reported ids.
    const Case cases[] = {
        {"single", 1, {{2, true, u"[2]"_s}, {2, false, u"[2]"_s}, {3, true, u"[3]"_s}, {1, true, u"[1]"_s}}},
        {"multiple, placement order",
         1 | multiSelect,
         {{3, true, u"[3]"_s}, {1, true, u"[1,3]"_s}, {3, true, u"[1]"_s}, {1, true, u"[]"_s}}},
        {"leaves only", 1 | multiSelect | leavesOnly, {{1, true, u"[]"_s}, {4, true, u"[4]"_s}, {2, true, u"[4]"_s}}},
    };
    // The model is built once per case and the steps add up, so each expected list depends on all
    // steps before it.
    for (const auto& c : cases) {
        TreeModel m;
        const TreeSettings s = treeOf(shop, c.flags);
        m.build(s, true);
        for (const Step& step : c.steps) {
            EXPECT_EQ(m.select(nodeWithId(m, s.listData, step.id), c.flags), step.changes) << c.what;
            EXPECT_EQ(base::jsonEncode(m.selectedIds(s.listData, u"id"_s, c.flags)), step.ids)
                << c.what << " after " << step.id;
        }
    }
}

TEST(TreeModel, ChecksRunDownAndUp) {
    // The leading 1 expands every parent, so that nodeWithId() can reach deep nodes such as 4.
    const std::int64_t both = 1 | withCheckbox | checkDown | checkUp;
    struct Case {
        const char* what;
        QString records;
        std::int64_t flags;
        QString startChecked;
        std::vector<std::int64_t> taps;
        QString checked; // ids with state: "id=state"
    };
    // States are 0 for unchecked, 1 for checked and 2 for partial. For taps 2 then 4: the first
    // checks 2 and 4 and makes 1 partial; the second clears 4, which leaves 2 with no checked
    // child, so 2 and then 1 fall back to 0. For the start list [1,3], node 1 is worked out anew
    // from its children and becomes 2, since 2 is not listed.
    const Case cases[] = {
        {"a parent checks its subtree", shop, both, u"[]"_s, {1}, u"1=1 2=1 4=1 3=1 5=0"_s},
        {"unchecking one child of a full parent", shop, both, u"[]"_s, {1, 3}, u"1=2 2=1 4=1 3=0 5=0"_s},
        {"a deep child unchecked: all ancestors partial", shop, both, u"[]"_s, {1, 4}, u"1=2 2=0 4=0 3=1 5=0"_s},
        {"the only child unchecked", shop, both, u"[]"_s, {2, 4}, u"1=0 2=0 4=0 3=0 5=0"_s},
        {"a partial node becomes checked", shop, both, u"[]"_s, {3, 1}, u"1=1 2=1 4=1 3=1 5=0"_s},
        {"without the up bit parents stay", shop, 1 | withCheckbox | checkDown, u"[]"_s, {4}, u"1=0 2=0 4=1 3=0 5=0"_s},
        {"without the down bit children stay",
         shop,
         1 | withCheckbox | checkUp,
         u"[]"_s,
         {2},
         u"1=2 2=1 4=0 3=0 5=0"_s},
        {"start: a listed parent with unlisted children", shop, both, u"[1,3]"_s, {}, u"1=2 2=0 4=0 3=1 5=0"_s},
        {"start: all children listed", shop, both, u"[4,3]"_s, {}, u"1=1 2=1 4=1 3=1 5=0"_s},
        {"start without the up bit keeps the list", shop, 1 | withCheckbox, u"[1]"_s, {}, u"1=1 2=0 4=0 3=0 5=0"_s},
    };
    for (const auto& c : cases) {
        TreeModel m;
        const TreeSettings s = treeOf(c.records, c.flags, c.startChecked);
        // The build already applies the start list and, with the up bit, settles the parents; the
        // cases without taps test just that.
        m.build(s, true);
        for (std::int64_t id : c.taps)
            m.toggleCheck(nodeWithId(m, s.listData, id), c.flags);
        QStringList states;
        // The states come in placement order, so 4 stands before 3 in the expected texts.
        for (const TreeItemFlags& f : m.flags())
            states << base::textForm(s.listData.asList()->operator[](f.dataIndex).get(u"id")) + u"="_s +
                          QString::number(f.check);
        EXPECT_EQ(states.join(u' '), c.checked) << c.what;
    }
}

// Checking 4 fills its parent 2, whose only child it is, while 1 becomes partial because 3 is
// unchecked. All three are reported, the partial one included, until leavesOnly cuts the list down
// to 4.
TEST(TreeModel, CheckedIdsHoldPartialParentsUnlessLeavesOnly) {
    const std::int64_t bits = 1 | withCheckbox | checkDown | checkUp;
    for (const bool leaves : {false, true}) {
        const std::int64_t flags = bits | (leaves ? leavesOnly : 0);
        TreeModel m;
        const TreeSettings s = treeOf(shop, flags);
        m.build(s, true);
        m.toggleCheck(nodeWithId(m, s.listData, 4), flags);
        EXPECT_EQ(base::jsonEncode(m.checkedIds(s.listData, u"id"_s, flags)), leaves ? u"[4]"_s : u"[1,2,4]"_s);
    }
}

// A shape depends on ids, parent ids and the root value, but not on other fields: an added "n"
// leaves it equal, while moving record 2 to parent 0 changes it at the same list length.
TEST(TreeModel, AShapeOfOtherIdsOrKeysIsANewTree) {
    const TreeSettings s = treeOf(shop);
    TreeSettings sameShapeNewTexts = treeOf(
        uR"([{"id":1,"parent_id":0,"n":"a"},{"id":2,"parent_id":1},{"id":3,"parent_id":1},{"id":4,"parent_id":2},{"id":5,"parent_id":0}])"_s);
    TreeSettings sameLengthOtherTree = treeOf(
        uR"([{"id":1,"parent_id":0},{"id":2,"parent_id":0},{"id":3,"parent_id":1},{"id":4,"parent_id":2},{"id":5,"parent_id":0}])"_s);
    TreeSettings otherRoot = s;
    otherRoot.rootValue = Value(std::int64_t(1));
    EXPECT_EQ(TreeModel::shapeOf(s), TreeModel::shapeOf(sameShapeNewTexts));
    EXPECT_NE(TreeModel::shapeOf(s), TreeModel::shapeOf(sameLengthOtherTree));
    EXPECT_NE(TreeModel::shapeOf(s), TreeModel::shapeOf(otherRoot));
}
