#include "base/Json.h"
#include "kit/host/OffscreenHost.h"
#include "kit/material/Buttons.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Text.h"
#include "norm/MapListTreeList.h"
#include "norm/NormUi.h"
#include "platform/Services.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;
using namespace kit;

namespace {

base::Value json(const char* text) {
    return base::jsonDecodeTry(QString::fromUtf8(text)).data;
}

TEST(MapListTreeList, PreviewsMapsAndListsOnOneLine) {
    const struct {
        const char* value;
        QString preview;
    } cases[] = {
        {R"({"a":1,"b":[true,null]})", u"{a:1,b:[true,null]}"_s},
        {"{}", u"{}"_s},
        {"[]", u"[]"_s},
        {"[1,2,3]", u"[1,2,3]"_s},
        {R"(["x"])", u"[\"x\"]"_s},
        {R"({"m":{"n":1.5},"s":"t"})", u"{m:{n:1.5},s:\"t\"}"_s},
        {"12", u""_s},
        {R"("text")", u""_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapListTreeList::jsonShow(json(c.value)), c.preview) << c.value;
}

TEST(MapListTreeList, PreviewStopsOnceItPassesAThousandCharacters) {
    auto map = base::Value::map();
    for (int i = 0; i < 100; ++i)
        map.asMap()->insert(u"k%1"_s.arg(i, 2, 10, QChar(u'0')), QString(40, u'v'));
    // Each entry adds k00:"vvv…", = 4 + 42 + 1 = 47 characters; the check before entry 22 sees 22 × 47 = 1034.
    const QString preview = MapListTreeList::jsonShow(map);
    EXPECT_EQ(preview.size(), 1 + 22 * 47 + 4);
    EXPECT_TRUE(preview.endsWith(u"\",...}"_s)) << preview.right(10).toStdString();
    // Each level has its own bound: the list stops before its second element.
    const QString nested = MapListTreeList::jsonShow(base::Value::list({map, map}));
    EXPECT_TRUE(nested == u"["_s + preview + u",...]"_s) << nested.right(12).toStdString();
}

TEST(MapListTreeList, LeafColoursAndTexts) {
    const struct {
        base::Value value;
        std::uint32_t color;
        QString text;
    } cases[] = {
        {12, 0xFF0D47A1, u"12"_s},
        {1.5, 0xFF0D47A1, u"1.5"_s},
        {true, 0xFF0D47A1, u"true"_s},
        {u"a"_s, 0xFFF44336, u"\"a\""_s},
        {base::Value(), 0xFF000000, u"null"_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MapListTreeList::textColor(c.value), c.color) << c.text.toStdString();
        EXPECT_EQ(MapListTreeList::textFmt(c.value), c.text);
    }
}

TEST(TreeList, ExpansionKeysOfKeysWithDashesDoNotCollide) {
    // "a-b" under the root and "b" under "a" would both be "--a-b" without escaping.
    const TreeData dashed{.key = u"a-b"_s, .path = u"-"_s};
    const TreeData nested{.key = u"b"_s, .path = TreeList::expansionKey({.key = u"a"_s, .path = u"-"_s})};
    EXPECT_NE(TreeList::expansionKey(dashed), TreeList::expansionKey(nested));
    EXPECT_EQ(TreeList::expansionKey({.key = QString()}), u"-"_s);
    EXPECT_EQ(TreeList::expansionKey({.key = u"a"_s, .path = u"-"_s}), u"--a"_s);
    EXPECT_EQ(TreeList::expansionKey(nested), u"--a-b"_s);
    // A backslash is escaped as well, so "a\" then "-b" never meets "a\-b".
    EXPECT_NE(
        TreeList::expansionKey({.key = u"a\\-b"_s, .path = u"-"_s}),
        TreeList::expansionKey({.key = u"-b"_s, .path = TreeList::expansionKey({.key = u"a\\"_s, .path = u"-"_s})}));
}

class TreeViewTest : public ::testing::Test {
protected:
    void SetUp() override { platform::installServices(platform::Services::standIns()); }
    void TearDown() override { platform::installServices(platform::Services::desktop()); }

    void show(const std::shared_ptr<TreeList>& tree) {
        host.setRoot(make<ColoredBox>({.color = Colors::white, .child = tree->build()}));
        host.pump();
    }
    std::vector<QString> texts() {
        std::vector<std::pair<std::pair<double, double>, QString>> found;
        for (Element* e : host.findElementsOfType<Text>()) {
            const auto* box = static_cast<const RenderBox*>(e->findRenderObject());
            const Offset at = box->localToGlobal({0, 0});
            found.push_back({{at.dy, at.dx}, static_cast<const Text&>(e->widget()).props.data});
        }
        std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
        std::vector<QString> out;
        for (auto& f : found)
            out.push_back(f.second);
        return out;
    }
    Offset centreOfText(const QString& text) {
        for (Element* e : host.findElementsOfType<Text>())
            if (static_cast<const Text&>(e->widget()).props.data == text) {
                auto* box = static_cast<RenderBox*>(e->findRenderObject());
                return box->localToGlobal({box->size().width / 2, box->size().height / 2});
            }
        ADD_FAILURE() << "no text " << text.toStdString();
        return {};
    }
    // The arrow in the row of the text.
    Offset arrowOf(const QString& text) {
        const Offset row = centreOfText(text);
        for (Element* e : host.findElementsOfType<IconButton>()) {
            auto* box = static_cast<RenderBox*>(e->findRenderObject());
            const Offset c = box->localToGlobal({box->size().width / 2, box->size().height / 2});
            if (std::abs(c.dy - row.dy) < 6) return c;
        }
        ADD_FAILURE() << "no arrow by " << text.toStdString();
        return {};
    }
    void tap(Offset at) {
        host.tap(at);
        host.pump(400ms);
    }

    RecordingNormUi ui;
    NormUiOverride uiOverride{ui};
    OffscreenHost host{{400, 300}};
};

TEST_F(TreeViewTest, RootStartsClosedAndOpensNodeByNode) {
    auto tree =
        std::make_shared<MapListTreeList>(json(R"({"shop":{"id":7,"tags":["a"]},"ok":true})"), false, QString());
    show(tree);
    EXPECT_EQ(texts(), (std::vector<QString>{u"{shop:{id:7,tags:[\"a\"]},ok:true}"_s}));

    tap(arrowOf(u"{shop:{id:7,tags:[\"a\"]},ok:true}"_s));
    EXPECT_EQ(texts(), (std::vector<QString>{u"{shop:{id:7,tags:[\"a\"]},ok:true}"_s, u"shop"_s, u":"_s,
                                             u"{id:7,tags:[\"a\"]}"_s, u"ok"_s, u":"_s, u"true"_s}));
    // A double tap on the key opens the node as well.
    const Offset shop = centreOfText(u"shop"_s);
    host.tap(shop);
    host.pump(50ms);
    host.tap(shop);
    host.pump(400ms);
    const auto open = texts();
    EXPECT_NE(std::find(open.begin(), open.end(), u"id"_s), open.end());
    EXPECT_TRUE(tree->isExpansion(u"--shop"_s));

    // Closing the root and opening it again keeps "shop" open: the states live by key.
    tap(arrowOf(u"{shop:{id:7,tags:[\"a\"]},ok:true}"_s));
    EXPECT_EQ(texts().size(), 1u);
    tap(arrowOf(u"{shop:{id:7,tags:[\"a\"]},ok:true}"_s));
    const auto again = texts();
    EXPECT_NE(std::find(again.begin(), again.end(), u"id"_s), again.end());
    host.image().save(QDir::temp().filePath(u"norm_tree.png"_s));
    EXPECT_TRUE(host.errors().empty());
}

TEST_F(TreeViewTest, KeysWithDashesOpenOnlyTheirOwnNode) {
    auto tree = std::make_shared<MapListTreeList>(json(R"({"a-b":{"x":1},"a":{"b":{"y":2}}})"), true, QString());
    show(tree);
    // Everything starts open; close "a-b" and only its child goes.
    tap(arrowOf(u"{x:1}"_s));
    const auto shown = texts();
    EXPECT_EQ(std::find(shown.begin(), shown.end(), u"x"_s), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), u"y"_s), shown.end());
    // Closing stores true in this mode.
    EXPECT_TRUE(tree->expansionMap.value(TreeList::expansionKey({.key = u"a-b"_s, .path = u"-"_s})));
}

TEST_F(TreeViewTest, ABigTreeShowsBothScrollBars) {
    auto rows = base::Value::list();
    for (int i = 0; i < 40; ++i)
        rows.asList()->append(
            base::Value::map({{u"name"_s, u"门店名称很长很长很长很长很长很长很长很长很长 %1"_s.arg(i)}}));
    auto tree = std::make_shared<MapListTreeList>(rows, true, QString());
    show(tree);
    host.pump(200ms);
    host.pump(16ms);
    host.image().save(QDir::temp().filePath(u"norm_tree_scrolling.png"_s));
    // The vertical bar at the right edge and the horizontal one along the bottom show their idle thumbs.
    EXPECT_NE(host.pixel(395, 20), QColor(Qt::white));
    EXPECT_NE(host.pixel(20, 295), QColor(Qt::white));
    EXPECT_TRUE(host.errors().empty());
}

TEST_F(TreeViewTest, AScalarRootShowsOneRowWithoutArrow) {
    show(std::make_shared<MapListTreeList>(base::Value(u"alone"_s), false, QString()));
    EXPECT_EQ(texts(), (std::vector<QString>{u"\"alone\""_s}));
    EXPECT_TRUE(host.findElementsOfType<IconButton>().empty());
    show(std::make_shared<MapListTreeList>(base::Value::map(), false, QString()));
    EXPECT_EQ(texts(), (std::vector<QString>{u"{}"_s}));
    EXPECT_TRUE(host.findElementsOfType<IconButton>().empty());
}

TEST_F(TreeViewTest, LongPressCopiesANodeAsJson) {
    auto tree = std::make_shared<MapListTreeList>(json(R"([10,{"k":"v"}])"), true, QString());
    show(tree);
    host.pointerDown(centreOfText(u"{k:\"v\"}"_s));
    host.pump(600ms);
    host.pointerUp();
    host.pump();
    EXPECT_EQ(platform::services().clipboard->text(), u"{\"1\":{\"k\":\"v\"}}"_s);
    ASSERT_EQ(ui.countOf(u"toast"_s), 1);
    EXPECT_EQ(ui.callsOf(u"toast"_s)[0].text, u"已复制"_s);

    host.pointerDown(centreOfText(u"[10,{k:\"v\"}]"_s));
    host.pump(600ms);
    host.pointerUp();
    host.pump();
    EXPECT_EQ(platform::services().clipboard->text(), u"[10,{\"k\":\"v\"}]"_s);
}

} // namespace
