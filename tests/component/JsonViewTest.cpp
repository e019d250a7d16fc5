// The JSON view: merging and comparing values node by node, and the rows a user sees in the comparison and plain
// trees, with their badges and struck old values.
#include "ComponentScriptStub.h"

#include "component/middleWidget/JsonViewM.h"
#include "kit/widgets/Text.h"
#include "platform/Services.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;
using component_test::AppScene;

namespace {

Value json(const QString& text) {
    return base::jsonDecode(text);
}

// A node under the root as the comparison tree makes it: keys from the root down, the last one its own.
TreeData nodeAt(const QStringList& keys, bool inList) {
    // Each pass makes the node an ancestor and takes its child path as the path for the next key.
    // For {"x-y", "k"} there is one pass: key "x-y" gives the path, then "k" becomes the node's
    // own key under it.
    TreeData node;
    for (qsizetype i = 0; i + 1 < keys.size(); ++i) {
        node.key = keys[i];
        node.path = JsonViewM::childPath(node);
    }
    // An empty key list stands for the root: an empty key, an empty path and no "fatherIsList"
    // entry, since the root has no father to be a list or a map.
    node.key = keys.isEmpty() ? QString() : keys.last();
    if (!keys.isEmpty()) node.extra = std::map<QString, bool>{{u"fatherIsList"_s, inList}};
    return node;
}

// Every text the view shows, in tree order, joined by "|".
QString shownTexts(const AppScene& scene) {
    // The labels, colons, badges and values are separate text widgets, so a row with a changed
    // value reads as "a|:|修改|1|旧值|2" once joined.
    QStringList out;
    for (const auto* e : scene.host.findElementsOfType<kit::Text>())
        out << static_cast<const kit::Text&>(e->widget()).props.data;
    return out.join(u'|');
}

QString viewDoc(const QString& data, const QString& oldData, bool onlyDiff) {
    // Both values are pasted in as raw JSON, so a caller can pass null or a list, and a string
    // value has to bring its own quotes. jsonMatch is fixed to true, which selects the comparison
    // tree, and the id 3 lets a test reach the component through byId.
    return uR"({"componentType":"JsonViewT","componentId":3,"data":)"_s + data + uR"(,"oldData":)"_s + oldData +
           uR"(,"jsonMatch":true,"jsonMatchOnlyDiff":)"_s + (onlyDiff ? u"true"_s : u"false"_s) + u"}"_s;
}

} // namespace

// Maps keep the new side's order and values and then gain the keys only the old side has. Lists go
// by position, so [1,2] with [7,8,9] keeps 1 and 2 and takes just the 9 beyond its end. Where the
// kinds differ or one side is null, the new side is the result as it stands.
TEST(JsonCompare, MergerKeepsNewOrderAndAppendsWhatOnlyTheOldHolds) {
    const struct {
        const char* n;
        const char* o;
        const char* merged;
    } cases[] = {
        {R"({"a":1,"b":2})", R"({"c":3,"a":9})", R"({"a":1,"b":2,"c":3})"},
        {"[1,2]", "[7,8,9]", "[1,2,9]"},
        {"[1,2,3]", "[7]", "[1,2,3]"},
        {R"({"a":1})", "null", R"({"a":1})"},
        {"null", R"({"a":1})", "null"},
        {"[1]", R"({"a":1})", "[1]"},
    };
    // Comparing the encoded text makes member order part of the check: the first case would fail
    // if "c" came before "b".
    for (const auto& c : cases)
        EXPECT_EQ(base::jsonEncode(JsonViewM::merger(json(QString::fromUtf8(c.n)), json(QString::fromUtf8(c.o)))),
                  QString::fromUtf8(c.merged))
            << c.n << " + " << c.o;
}

// A node is looked up by its path in both roots. Found only in the new one it is keyAdd, only in
// the old one keyDel, and found in both the values must agree in kind, member order and content to
// give via. The root has no key to add or delete, so {"a":1} against null is valueNotEqual there,
// while the "a" below it is keyAdd.
TEST(JsonCompare, ChecksEachNodeAgainstBothRoots) {
    const struct {
        const char* what;
        const char* n;
        const char* o;
        QStringList keys;
        bool inList;
        CheckReturnType result;
    } cases[] = {
        {"same", R"({"a":1})", R"({"a":1})", {u"a"_s}, false, CheckReturnType::via},
        {"added", R"({"a":1,"b":2})", R"({"a":1})", {u"b"_s}, false, CheckReturnType::keyAdd},
        {"deleted", R"({"a":1})", R"({"a":1,"c":3})", {u"c"_s}, false, CheckReturnType::keyDel},
        {"number against text", R"({"a":1})", R"({"a":"1"})", {u"a"_s}, false, CheckReturnType::valueNotEqual},
        {"1 against 1.0", R"({"a":1})", R"({"a":1.0})", {u"a"_s}, false, CheckReturnType::valueNotEqual},
        {"member order counts",
         R"({"a":{"x":1,"y":2}})",
         R"({"a":{"y":2,"x":1}})",
         {u"a"_s},
         false,
         CheckReturnType::valueNotEqual},
        {"list element deleted", R"({"a":[1,2]})", R"({"a":[1,2,3]})", {u"a"_s, u"2"_s}, true, CheckReturnType::keyDel},
        {"list element same", R"({"a":[1,2]})", R"({"a":[1,2,3]})", {u"a"_s, u"1"_s}, true, CheckReturnType::via},
        {"old root null", R"({"a":1})", "null", {u"a"_s}, false, CheckReturnType::keyAdd},
        {"root", R"({"a":1})", "null", {}, false, CheckReturnType::valueNotEqual},
        {"a key with a dash",
         R"({"x-y":{"k":1}})",
         R"({"x-y":{"k":1}})",
         {u"x-y"_s, u"k"_s},
         false,
         CheckReturnType::via},
        {"new side not a map: compared where the walk stops",
         R"({"a":5})",
         R"({"a":{"k":1}})",
         {u"a"_s, u"k"_s},
         false,
         CheckReturnType::valueNotEqual},
    };
    for (const auto& c : cases) {
        const TreeData node = nodeAt(c.keys, c.inList);
        // check takes the old root before the new one, the reverse of the order in the case table.
        // Swapping them would turn additions into deletions.
        EXPECT_EQ(
            checkReturnTypeText(JsonViewM::check(node, json(QString::fromUtf8(c.o)), json(QString::fromUtf8(c.n)))),
            checkReturnTypeText(c.result))
            << c.what;
    }
    // A dash inside a key must not split it: the path gives back two keys here, not three.
    EXPECT_EQ(JsonViewM::segments(nodeAt({u"x-y"_s, u"k"_s}, false)), (QStringList{u"x-y"_s, u"k"_s}));
    // The root is a map that does hold "a", yet the lookup gives null because the node says its
    // father is a list.
    EXPECT_TRUE(JsonViewM::getOriginalValue(nodeAt({u"a"_s}, true), json(uR"({"a":1})"_s)).isNull())
        << "a list element's key never names a map member";
}

// An added or deleted row has its badge before the key, a changed or cleared one after the colon.
// A changed value is followed by the old-value label and the old value, while a cleared one shows
// just null. List rows are named by index, so the 3 missing from [1,2] appears as deleted row 2.
TEST(JsonViewRows, ComparisonRowsShowWhatChanged) {
    const struct {
        const char* what;
        QString data, oldData;
        bool onlyDiff;
        QString shown; // the texts of the rows, in order
    } cases[] = {
        {"added and deleted, unchanged left out", uR"({"a":1,"b":2})"_s, uR"({"a":1,"c":3})"_s, true,
         u"子项有变化|{...}|新增|b|:|2|删除|c|:|3"_s},
        {"unchanged shown too", uR"({"a":1,"b":2})"_s, uR"({"a":1,"c":3})"_s, false,
         u"子项有变化|{...}|a|:|1|新增|b|:|2|删除|c|:|3"_s},
        {"changed kind", uR"({"a":1})"_s, uR"({"a":"1"})"_s, true, u"子项有变化|{...}|a|:|修改|1|旧值|\"1\""_s},
        {"cleared", uR"({"a":null})"_s, uR"({"a":5})"_s, true, u"子项有变化|{...}|a|:|清空|null"_s},
        {"a shorter list", uR"({"a":[1,2]})"_s, uR"({"a":[1,2,3]})"_s, true,
         u"子项有变化|{...}|a|:|子项有变化|[...]|删除|2|:|3"_s},
        {"created", uR"({"a":1})"_s, u"null"_s, true, u"创建|{...}|旧值|null|新增|a|:|1"_s},
        {"equal values", uR"({"a":1})"_s, uR"({"a":1})"_s, true, u"{...}"_s},
        {"a key with a dash is no addition", uR"({"x-y":{"k":1},"z":2})"_s, uR"({"x-y":{"k":1},"z":3})"_s, false,
         u"子项有变化|{...}|x-y|:|{...}|k|:|1|z|:|修改|2|旧值|3"_s},
    };
    for (const auto& c : cases) {
        // A new scene for each case keeps the open and closed rows of one tree from reaching the
        // next.
        AppScene scene(viewDoc(c.data, c.oldData, c.onlyDiff), {600, 400});
        scene.show();
        EXPECT_EQ(shownTexts(scene), c.shown) << c.what;
        EXPECT_TRUE(scene.host.errors().empty()) << c.what;
    }
}

// With jsonMatch false neither the old value nor jsonMatchOnlyDiff leaves a trace, and the closed
// root is one text, "{a:1}", instead of rows.
TEST(JsonViewRows, PlainTreeShowsOnlyTheDataCollapsed) {
    AppScene scene(uR"({"componentType":"JsonViewT","componentId":3,"data":{"a":1},"oldData":{"b":2},
        "jsonMatch":false,"jsonMatchOnlyDiff":true})"_s);
    scene.show();
    EXPECT_EQ(shownTexts(scene), u"{a:1}"_s);
}

namespace {

// Takes the first text in tree order that matches exactly. With no match it records a failure and
// returns the origin, so the test runs on and its later checks may fail as a result.
kit::Offset centreOfShownText(const AppScene& scene, const QString& text) {
    for (kit::Element* e : scene.host.findElementsOfType<kit::Text>())
        if (static_cast<const kit::Text&>(e->widget()).props.data == text) {
            auto* box = static_cast<kit::RenderBox*>(e->findRenderObject());
            // The pointer calls work in the host's coordinates, so the middle of the box is
            // converted from the box's own.
            return box->localToGlobal({box->size().width / 2, box->size().height / 2});
        }
    ADD_FAILURE() << "no text " << text.toStdString();
    return {};
}

} // namespace

TEST(JsonViewRows, LongPressOnTheRootCopiesTheMergedValue) {
    AppScene scene(viewDoc(uR"({"a":1})"_s, uR"({"a":2,"gone":[1]})"_s, true), {600, 400});
    scene.show();
    // The last check dereferences the clipboard, so the test has to stop here if there is none.
    ASSERT_TRUE(platform::services().clipboard);
    scene.host.pointerDown(centreOfShownText(scene, u"{...}"_s));
    // The pointer is held for 600 ms before the release, which makes this a long press and not a
    // tap.
    scene.host.pump(std::chrono::milliseconds(600));
    scene.host.pointerUp();
    scene.host.pump();
    // The copy is the merger's result: "a" has the new value 1, and "gone", which only the old
    // side holds, is appended. Showing only the differences does not narrow it.
    EXPECT_EQ(platform::services().clipboard->text(), uR"({"a":1,"gone":[1]})"_s) << "deleted members included";
}

TEST(JsonViewRows, ClosedRowsStayClosedWhenTheViewIsBuiltAgain) {
    AppScene scene(viewDoc(uR"({"a":{"k":1}})"_s, uR"({"a":{"k":2}})"_s, false), {600, 400});
    scene.show();
    // Rows start open, down to "k". Without this check the closed state below could pass without
    // the taps having done anything.
    EXPECT_EQ(shownTexts(scene), u"子项有变化|{...}|a|:|子项有变化|{...}|k|:|修改|1|旧值|2"_s);
    // Close "a" by a double tap on its row.
    const kit::Offset row = centreOfShownText(scene, u"a"_s);
    scene.host.tap(row);
    // The gap has to stay short for the two taps to count as one double tap.
    scene.host.pump(std::chrono::milliseconds(50));
    scene.host.tap(row);
    scene.host.pumpAndSettle();
    // Closing "a" removes the row of "k" but leaves the badge and the "{...}" of "a" itself.
    EXPECT_EQ(shownTexts(scene), u"子项有变化|{...}|a|:|子项有变化|{...}"_s);
    // The new old value still differs at "k", 1 against 3, so "a" keeps its badge and an open row
    // would show "k" again. The unchanged texts below therefore prove that the closed state
    // outlived the rebuild.
    scene.byId(3)->setValue(u"oldData"_s, base::jsonDecode(uR"({"a":{"k":3}})"_s));
    scene.host.pump(std::chrono::milliseconds(16));
    scene.host.pumpAndSettle();
    EXPECT_EQ(shownTexts(scene), u"子项有变化|{...}|a|:|子项有变化|{...}"_s);
}
