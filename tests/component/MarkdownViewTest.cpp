// The Markdown view as a user meets it: what the parser makes of GitHub-flavoured text and shortcodes, where a
// link tap goes with and without a handler, and the rendered blocks, selectable and as tall as their content.
#include "ComponentScriptStub.h"

#include "base/TextForm.h"
#include "component/middleWidget/MarkdownEmoji.h"
#include "component/middleWidget/MarkdownM.h"
#include "component/widget/MarkdownT.h"
#include "engine/ComponentTypeTable.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/SelectableText.h"
#include "norm/TqNorm.h"
#include "platform/Opener.h"
#include "platform/Services.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

using namespace Qt::Literals::StringLiterals;
using base::Value;
using component_test::AppScene;
using Kind = MarkdownBlock::Kind;

namespace {

// Checks the Markdown view from parsing to pixels. The parse tests flatten the block tree into
// short strings or search its runs for marks and links. The link tests swap the two link routines
// for recorders, then tap in a scene or call `markdownLinkTap` directly and look at what arrived.
// The remaining tests measure rendered blocks, compare images and read the descriptor's keys. Link
// routines and platform services are shared by the whole process, so whoever replaces them must
// put the saved ones back.
QString plain(const MarkdownBlock& block) {
    QString out;
    for (const MarkdownInline& run : block.inlines)
        out += run.text;
    return out;
}

// The blocks in document order, each as "kind:text", nested ones included.
void outline(const MarkdownBlock& block, QStringList& out) {
    // Indexed by the number of the block's kind, so the names must stay in the order of the `Kind`
    // enum, and a new kind needs its name at the same place.
    static const char* names[] = {"document", "p",  "h",    "code",  "html", "quote", "ul",
                                  "ol",       "li", "rule", "table", "tr",   "td",    "footnotes"};
    QString line = QString::fromLatin1(names[int(block.kind)]);
    // `task` has three states: absent for an ordinary block, true for a ticked item and false for
    // an open one. Testing only its value would lose the difference between the last two.
    if (block.task) line += *block.task ? u"[x]"_s : u"[ ]"_s;
    if (!block.inlines.empty()) line += u":"_s + plain(block);
    // The root adds no line of its own, which is why an empty source gives an empty list.
    if (block.kind != Kind::document) out << line;
    for (const MarkdownBlock& child : block.children)
        outline(child, out);
}

QStringList outlineOf(const QString& source) {
    QStringList out;
    outline(parseMarkdown(source), out);
    return out;
}

// Searches depth first, a block's own runs before its children. The result points into `block`, so
// the parsed document must outlive it; pass a named variable, not a temporary.
const MarkdownInline* firstLink(const MarkdownBlock& block) {
    for (const MarkdownInline& run : block.inlines)
        if (run.link) return &run;
    for (const MarkdownBlock& child : block.children)
        if (const MarkdownInline* found = firstLink(child)) return found;
    return nullptr;
}

} // namespace

TEST(MarkdownParse, BlocksAndInlineTextOfTheSyntaxes) {
    struct Case {
        QString source;
        QStringList blocks;
    };
    // Shortcodes are matched from left to right. In ":x:smile:" the second colon closes the cross,
    // so "smile:" has no opening colon left and stays text. In "a:b:smile:" the name "b" is
    // unknown, so its closing colon is free to open the smile. Names are case-sensitive, and code
    // keeps them as typed. A single line break becomes a space, while two trailing spaces keep the
    // break. A fenced block keeps its last newline, an image leaves its alternative text, and
    // footnotes are gathered in a block at the end.
    const Case cases[] = {
        {u"你好 :smile: 朋友"_s, {u"p:你好 😄 朋友"_s}},
        {u":smile::+1:"_s, {u"p:😄👍"_s}},
        {u":nosuchname: and :Smile:"_s, {u"p::nosuchname: and :Smile:"_s}},
        {u":x:smile:"_s, {u"p:❌smile:"_s}},
        {u"a:b:smile:"_s, {u"p:a:b😄"_s}},
        {u"`:smile:`"_s, {u"p::smile:"_s}},
        {u"第一行\n第二行"_s, {u"p:第一行 第二行"_s}},
        {u"第一段\n\n第二段"_s, {u"p:第一段"_s, u"p:第二段"_s}},
        {u"硬换行  \n下一行"_s, {u"p:硬换行\n下一行"_s}},
        {u"# 标题\n正文"_s, {u"h:标题"_s, u"p:正文"_s}},
        {u"- [x] 已完成\n- [ ] 待办"_s, {u"ul"_s, u"li[x]"_s, u"p:已完成"_s, u"li[ ]"_s, u"p:待办"_s}},
        {u"1. 一\n2. 二"_s, {u"ol"_s, u"li"_s, u"p:一"_s, u"li"_s, u"p:二"_s}},
        {u"| 名称 | 数量 |\n|:--|--:|\n| 苹果 | 3 |"_s,
         {u"table"_s, u"tr"_s, u"td:名称"_s, u"td:数量"_s, u"tr"_s, u"td:苹果"_s, u"td:3"_s}},
        {u"```\ncode :smile:\nline\n```"_s, {u"code:code :smile:\nline\n"_s}},
        {u"> 引用"_s, {u"quote"_s, u"p:引用"_s}},
        {u"上\n\n---\n\n下"_s, {u"p:上"_s, u"rule"_s, u"p:下"_s}},
        {u"~~旧价~~ 新价"_s, {u"p:旧价 新价"_s}},
        // Raw HTML is shown as typed, never interpreted.
        {u"a <b>粗</b> <img src=x onerror=y>"_s, {u"p:a <b>粗</b> <img src=x onerror=y>"_s}},
        {u"&lt;&amp;&#x4E2D;&#20013;"_s, {u"p:<&中中"_s}},
        {u"![商品图](https://example.com/a.png)"_s, {u"p:商品图"_s}},
        {u"正文[^1]\n\n[^1]: 注释内容"_s, {u"p:正文[1]"_s, u"footnotes"_s, u"ol"_s, u"li"_s, u"p:注释内容"_s}},
        {u"```\n[^1]: 代码里\n```"_s, {u"code:[^1]: 代码里\n"_s}},
        {QString(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outlineOf(c.source), c.blocks) << c.source.toStdString();
}

TEST(MarkdownParse, InlineMarksAndLinks) {
    const MarkdownBlock doc = parseMarkdown(u"**粗** *斜* ~~删~~ `码`"_s);
    // Stops here if the text was split into several blocks, since the next line reads the first
    // one.
    ASSERT_EQ(doc.children.size(), 1u);
    const auto& runs = doc.children[0].inlines;
    // Finds the run whose text equals `text` exactly. If there is none it records a failure and
    // returns an empty run, so the flag checks below fail as well instead of reading past the end.
    auto runOf = [&runs](const QString& text) {
        const auto it = std::find_if(runs.begin(), runs.end(), [&](const MarkdownInline& r) { return r.text == text; });
        EXPECT_NE(it, runs.end()) << text.toStdString();
        return it == runs.end() ? MarkdownInline{} : *it;
    };
    EXPECT_TRUE(runOf(u"粗"_s).strong);
    EXPECT_TRUE(runOf(u"斜"_s).emphasis);
    EXPECT_TRUE(runOf(u"删"_s).strikethrough);
    EXPECT_TRUE(runOf(u"码"_s).code);

    struct LinkCase {
        QString source;
        QString text;
        std::optional<QString> destination;
        std::optional<QString> title;
    };
    const LinkCase links[] = {
        {uR"([打开 **应用**](varn://1234/home "首页"))"_s, u"打开 应用"_s, u"varn://1234/home"_s, u"首页"_s},
        {u"见 https://example.com/a?b=1 吧"_s, u"https://example.com/a?b=1"_s, u"https://example.com/a?b=1"_s, {}},
        {u"见 www.example.com 吧"_s, u"www.example.com"_s, u"http://www.example.com"_s, {}},
        {u"写信 shop@example.com"_s, u"shop@example.com"_s, u"mailto:shop@example.com"_s, {}},
        {u"[空]()"_s, u"空"_s, QString(), {}},
    };
    for (const LinkCase& c : links) {
        // Kept in a variable because `firstLink` returns a pointer into it.
        const MarkdownBlock d = parseMarkdown(c.source);
        const MarkdownInline* run = firstLink(d);
        ASSERT_TRUE(run) << c.source.toStdString();
        EXPECT_EQ(run->link->text, c.text) << c.source.toStdString();
        // The placeholder keeps a missing destination apart from an empty one, which would
        // otherwise print alike when the check fails.
        EXPECT_EQ(run->link->destination.value_or(u"<none>"_s), c.destination.value_or(u"<none>"_s))
            << c.source.toStdString();
        EXPECT_EQ(run->link->title, c.title) << c.source.toStdString();
    }
    EXPECT_EQ(markdownEmoji(u"smile"_s), std::optional<QString>(u"😄"_s));
    // The table itself is case-sensitive, so callers must not expect it to fold names.
    EXPECT_FALSE(markdownEmoji(u"Smile"_s));
}

namespace {

// What the replaced routines were given: links to open as pages, with the application they were
// opened from, and addresses meant for the system.
struct LinkRecorder {
    std::vector<std::pair<std::shared_ptr<AppT>, QString>> pushed;
    std::vector<QString> opened;
};

class MarkdownLinkTest : public ::testing::Test {
protected:
    // Saves the current routines before replacing them. Each lambda holds the recorder by shared
    // pointer, so it stays valid for as long as a routine is kept. Neither body awaits anything,
    // so a link is recorded by the time the call returns and tests can read it without waiting.
    void SetUp() override {
        saved = markdownLinkRoutines();
        setMarkdownLinkRoutines(
            {.pagePush = [r = recorder](std::shared_ptr<AppT> app, QString link) -> QCoro::Task<void> {
                 r->pushed.emplace_back(std::move(app), std::move(link));
                 co_return;
             },
             .openUrl = [r = recorder](QString url) -> QCoro::Task<void> {
                 r->opened.push_back(std::move(url));
                 co_return;
             }});
    }
    // Without this, tests that need the real routines, such as the launcher test below, would run
    // into the recorder.
    void TearDown() override { setMarkdownLinkRoutines(saved); }

    // Wraps Markdown in a component document. Backslashes must be doubled first; done later, that
    // step would also double the ones added for quotes and newlines. A source of a"b becomes a\"b.
    // Other control characters are not escaped, so a source must not contain them. The fixed id 3
    // is what tests use to find the view and to name its handler.
    static QString doc(const QString& source) {
        QString json = source;
        json.replace(u"\\"_s, u"\\\\"_s).replace(u"\""_s, u"\\\""_s).replace(u"\n"_s, u"\\n"_s);
        return uR"({"componentType":"MarkdownT","componentId":3,"markdownSource":")"_s + json + u"\"}"_s;
    }

    std::shared_ptr<LinkRecorder> recorder = std::make_shared<LinkRecorder>();
    MarkdownLinkRoutines saved;
};

} // namespace

TEST_F(MarkdownLinkTest, WithoutAHandlerTheLinkIsFollowed) {
    struct Case {
        std::optional<QString> destination;
        bool pushed;
        bool opened;
    };
    // A link opens as a page when the scheme is varn, in any letter case, and a number follows,
    // alone or with a suffix such as .UAT or .dev. An unknown suffix (.test) or a missing number
    // (.prod alone) sends it to the system routine like a web address. Without a destination
    // nothing happens.
    const Case cases[] = {
        {u"varn://1234/home"_s, true, false},        {u"VARN://1234.UAT/home?a=1"_s, true, false},
        {u"varn://1234.dev/home"_s, true, false},    {u"varn://1234.test/home"_s, false, true},
        {u"varn://.prod/home"_s, false, true},       {u"https://example.com/a"_s, false, true},
        {u"mailto:shop@example.com"_s, false, true}, {std::nullopt, false, false},
    };
    // The view must be in a running application, because a page link is pushed onto the
    // application the component belongs to.
    AppScene scene(doc(u"正文"_s));
    scene.show();
    for (const Case& c : cases) {
        recorder->pushed.clear();
        recorder->opened.clear();
        // The empty first argument stands for no handler, so the tap falls through to following
        // the link.
        markdownLinkTap({}, scene.byId(3)->weak_from_this(), {.text = u"链接"_s, .destination = c.destination});
        const std::string where = c.destination.value_or(u"<none>"_s).toStdString();
        ASSERT_EQ(recorder->pushed.size(), c.pushed ? 1u : 0u) << where;
        if (c.pushed) {
            EXPECT_EQ(recorder->pushed[0].first, scene.app) << "the link opens above the view's own application";
            // The link is handed on as written; upper-case letters and the query are kept.
            EXPECT_EQ(recorder->pushed[0].second, *c.destination);
        }
        EXPECT_EQ(recorder->opened, c.opened ? std::vector<QString>{*c.destination} : std::vector<QString>{}) << where;
    }
}

TEST_F(MarkdownLinkTest, ATapReachesTheHandlerAloneWithItsThreeValues) {
    AppScene scene(doc(uR"([打开](varn://1234/home "首页"))"_s));
    // The function is found by its name, which joins the component's id, 3, and the key
    // `onTapLink`. A different id in `doc` would leave the handler uncalled.
    auto* handler = scene.lib->define(u"__cpe3_onTapLink"_s);
    scene.show();
    ASSERT_EQ(scene.host.findElementsOfType<kit::SelectableText>().size(), 1u);
    // A point inside the first letters of the link, which starts at the view's top-left corner.
    scene.host.tap({12, 8});
    scene.host.pumpAndSettle();
    ASSERT_EQ(handler->calls.size(), 1u);
    // The arguments come in the order text, destination, title.
    EXPECT_EQ(handler->calls[0].args[0], Value(u"打开"_s));
    EXPECT_EQ(handler->calls[0].args[1], Value(u"varn://1234/home"_s));
    EXPECT_EQ(handler->calls[0].args[2], Value(u"首页"_s));
    // A handler replaces the default: neither routine may run beside it, or the link would be
    // followed as well.
    EXPECT_TRUE(recorder->pushed.empty());
    EXPECT_TRUE(recorder->opened.empty());
    // The script reads the bound function by its key.
    EXPECT_TRUE(scene.byId(3)->getValue(u"onTapLink"_s).isFunction());

    // A tap beside the link is no link tap; without a handler the view follows the link itself.
    scene.host.tap({300, 8});
    EXPECT_EQ(handler->calls.size(), 1u);
    AppScene plainScene(doc(u"[网页](https://example.com/a)"_s));
    plainScene.show();
    plainScene.host.tap({12, 8});
    plainScene.host.pumpAndSettle();
    // Both scenes share the recorder, and it was empty after the first one, so this single entry
    // comes from the second view.
    EXPECT_EQ(recorder->opened, std::vector<QString>{u"https://example.com/a"_s});
    EXPECT_FALSE(plainScene.byId(3)->getValue(u"onTapLink"_s).isFunction());
}

TEST_F(MarkdownLinkTest, BlocksShowAsTallAsTheirContentAndCanBeCopied) {
    const QString source =
        u"# 标题\n\n第一段 :smile:\n\n| 名称 | 数量 |\n|---|---|\n| 苹果 | 3 |\n\n- [x] 已完成\n- [ ] 待办"_s;
    // The column does not limit the height of its children, so the view has to find its own.
    AppScene scene(u"{\"componentType\":\"ColumnT\",\"componentId\":5,\"children\":["_s + doc(source) + u"]}"_s);
    scene.show();
    EXPECT_TRUE(scene.host.errors().empty());
    const kit::Rect r = scene.rect(3);
    EXPECT_GT(r.height(), 80);
    EXPECT_LT(r.height(), 280) << "the view takes its content's height, not the page's";
    // Heading, paragraph, four table cells and two list items.
    EXPECT_EQ(scene.host.findElementsOfType<kit::SelectableText>().size(), 8u);
    std::vector<char32_t> glyphs;
    for (kit::Element* e : scene.host.findElementsOfType<kit::Icon>())
        glyphs.push_back(static_cast<const kit::Icon&>(e->widget()).props.icon->codePoint);
    // The order counts as well: the glyphs follow the list, so the ticked item comes first.
    EXPECT_EQ(glyphs, (std::vector<char32_t>{0xE834, 0xE835})) << "a ticked and an empty check box";

    // The paragraph's text is selected and copied as shown.
    QGuiApplication::clipboard()->clear();
    // Index 1 is the paragraph, as the heading comes first. The clipboard was cleared before, so
    // an old text cannot pass for a successful copy.
    kit::Element* paragraph = scene.host.findElementsOfType<kit::SelectableText>().at(1);
    const auto* box = dynamic_cast<const kit::RenderBox*>(paragraph->findRenderObject());
    ASSERT_TRUE(box);
    // The tap gives this block the keyboard focus, so the key presses after it go there. Selecting
    // all then takes this paragraph only, not the neighbouring blocks.
    scene.host.tap(box->localToGlobal({4, 4}));
    scene.host.sendKey(Qt::Key_A, {}, Qt::ControlModifier);
    scene.host.sendKey(Qt::Key_C, {}, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"第一段 😄"_s);
}

// Runs without the fixture, so the real link routines are in place. Only the launcher behind the
// opener is replaced, which records addresses and starts nothing.
TEST(MarkdownLinkRoutine, TheSystemGetsWebMailAndPhoneAddressesOnly) {
    const platform::Services saved = platform::services();
    auto launcher = std::make_shared<platform::RecordingLauncher>();
    platform::Services services = platform::Services::standIns();
    services.opener = std::make_shared<platform::Opener>(launcher);
    platform::installServices(services);
    struct Case {
        QString url;
        bool launched;
    };
    // A link in a document may come from data: a file, a share or another program's scheme never goes out.
    const Case cases[] = {
        {u"https://example.com/a"_s, true},
        {u"mailto:shop@example.com"_s, true},
        {u"tel:10086"_s, true},
        {u"file:///etc/passwd"_s, false},
        {u"\\\\server\\share"_s, false},
        {u"javascript:alert(1)"_s, false},
        {QString(), false},
    };
    for (const Case& c : cases) {
        // Both records are emptied for each case, so the size and the first log entry below belong
        // to this address alone.
        launcher->launched.clear();
        TqNorm::clearPrintLog();
        markdownLinkTap({}, {}, {.text = u"链接"_s, .destination = c.url});
        EXPECT_EQ(launcher->launched.size(), c.launched ? 1u : 0u) << c.url.toStdString();
        const auto log = TqNorm::printLogList();
        // A refused address must leave a log line starting with "openUrl: ", and a launched one
        // must not. The test for an empty log comes first, since `front` needs an entry. An empty
        // address is refused with a line too, unlike a missing destination, which is not followed
        // at all.
        EXPECT_EQ(!log->empty() && base::textForm(log->front().log).startsWith(u"openUrl: "_s), !c.launched)
            << c.url.toStdString();
    }
    // Puts the services back for the tests that follow.
    platform::installServices(saved);
}

namespace {

// The first and last rows of `r` in which something is drawn on the page.
std::pair<int, int> inkRows(const kit::OffscreenHost& host, const kit::Rect& r) {
    // Both stay -1 when nothing is drawn, which callers must check before using the rows.
    int first = -1, last = -1;
    for (int y = std::max(0, int(r.top)); y < int(std::ceil(r.bottom)); ++y) {
        bool ink = false;
        // Stops at the first dark pixel, as one is enough for the row. Lightness runs from 0 to
        // 255, so below 200 leaves out the white page and the faintest edges of smoothed letters.
        for (int x = std::max(0, int(r.left)); x < int(std::ceil(r.right)) && !ink; ++x)
            ink = host.pixel(x, y).lightness() < 200;
        if (!ink) continue;
        if (first < 0) first = y;
        last = y;
    }
    return {first, last};
}

// Gives an element's rectangle in the host's coordinates, from its origin and its size. The
// element must be drawn by a `RenderBox`, as icons and selectable texts are here, because the cast
// is not checked.
kit::Rect rectOf(kit::Element* e) {
    const auto* box = dynamic_cast<const kit::RenderBox*>(e->findRenderObject());
    const kit::Offset at = box->localToGlobal({0, 0});
    return kit::Rect::fromLTWH(at.dx, at.dy, box->size().width, box->size().height);
}

} // namespace

TEST_F(MarkdownLinkTest, ACheckBoxStandsOnTheFirstLineOfItsItem) {
    struct Case {
        QString source;
        int lines; // of the first item's text
    };
    // The long item is meant to wrap once in the 240 wide view; the line counts hold only for this
    // width. The other cases put the box in loose, numbered and quoted lists, where the spacing
    // around an item can differ.
    const Case cases[] = {
        {u"- [x] 上架新品"_s, 1},
        {u"- [ ] 更新价格"_s, 1},
        {u"- [ ] Update this list"_s, 1},
        {u"- [x] 这一条待办的文字很长很长，在窄窄的视图里会换到第二行去"_s, 2},
        {u"- [x] 松散的待办\n\n- [ ] 第二项"_s, 1},
        {u"1. [x] 有序的待办"_s, 1},
        {u"> - [ ] 引用里的待办"_s, 1},
    };
    for (const Case& c : cases) {
        // On a white page, so that whatever is drawn shows.
        const QString page = uR"({"componentType":"ContainerT","componentId":5,"color":4294967295,"width":240.0,)"_s
                             uR"("height":120.0,"child":)"_s;
        AppScene scene(page + doc(c.source) + u"}"_s, {240, 120});
        scene.show();
        const auto icons = scene.host.findElementsOfType<kit::Icon>();
        const auto texts = scene.host.findElementsOfType<kit::SelectableText>();
        ASSERT_FALSE(icons.empty()) << c.source.toStdString();
        ASSERT_FALSE(texts.empty()) << c.source.toStdString();
        // The first icon and the first text belong to the same item, also where the list has two.
        const kit::Rect icon = rectOf(icons.front()), text = rectOf(texts.front());
        // The box's drawing (a little beyond its box) and the letters of the text's first line.
        const auto box = inkRows(scene.host, {icon.left, icon.top - 2, icon.right, icon.bottom + 2});
        // Dividing by the number of lines keeps only the first: of a text on two lines the upper
        // half is searched. Taking the whole text would move the middle down between the lines.
        const auto line = inkRows(scene.host, {text.left, text.top, text.right, text.top + text.height() / c.lines});
        // Without ink the rows are -1, and two such results would agree with each other and pass
        // the comparison.
        ASSERT_GE(box.first, 0) << c.source.toStdString();
        ASSERT_GE(line.first, 0) << c.source.toStdString();
        // Centred on the first line's letters, as a check box beside its label.
        EXPECT_NEAR((box.first + box.second) / 2.0, (line.first + line.second) / 2.0, 2.0)
            << c.source.toStdString() << ": box rows " << box.first << "-" << box.second << ", first line "
            << line.first << "-" << line.second;
    }
}

// Asks only that a mark changes the picture, not how, so a new style for a mark does not break the
// test.
TEST_F(MarkdownLinkTest, MarksAreDrawn) {
    // Each marked text is drawn otherwise than the same text unmarked.
    const QString marked[] = {u"~~旧价~~"_s, u"**旧价**"_s, u"*旧价*"_s, u"`旧价`"_s, u"[旧价](https://e.cn)"_s};
    // The scene without marks has the same size as the marked ones; images of different sizes
    // would differ whatever was drawn.
    AppScene plain(doc(u"旧价"_s), {120, 40});
    plain.show();
    const QImage unmarked = plain.host.image();
    for (const QString& source : marked) {
        AppScene scene(doc(source), {120, 40});
        scene.show();
        EXPECT_NE(scene.host.image(), unmarked) << source.toStdString();
    }
}

// A row offers its children unlimited width, where a table or list that tries to fill the space
// has nothing to fill. The view must then measure its blocks, and the upper limit of 200 shows
// that it did not stretch across the page.
TEST_F(MarkdownLinkTest, InARowTablesAndListsTakeTheirContentsWidth) {
    const QString source = u"| 名称 | 数量 |\n|---|---|\n| 苹果 | 3 |\n\n- 项目"_s;
    AppScene scene(u"{\"componentType\":\"RowT\",\"componentId\":5,\"children\":["_s + doc(source) + u"]}"_s);
    scene.show();
    // The message is put together only when the check fails, so `front` is not called on an empty
    // list.
    EXPECT_TRUE(scene.host.errors().empty()) << scene.host.errors().front().toStdString();
    const kit::Rect r = scene.rect(3);
    EXPECT_GT(r.width(), 40);
    EXPECT_LT(r.width(), 200) << "unbounded, the view is as wide as its widest block";
}

TEST(MarkdownDocuments, KeysOfTheDescriptor) {
    // No scene is built here, so the type must be registered before the table can create it.
    registerComponentFamilies();
    const ComponentRef md = ComponentTypeTable::create(u"MarkdownT"_s);
    const KeyValueTypes all{{u"markdownSource"_s, u"String"_s}, {u"onTapLink"_s, u"function"_s}};
    EXPECT_EQ(md->getKeyValueType(ComponentKeyType::all), all);
    // The second entry of the full list is `onTapLink`, the only key that takes a function.
    EXPECT_EQ(md->getKeyValueType(ComponentKeyType::function), KeyValueTypes{all[1]});
    // No key holds child components, so a walk through the component tree ends at this view.
    EXPECT_TRUE(md->getKeyValueType(ComponentKeyType::widget).empty());
    EXPECT_EQ(md->getValueType(u"onTapLink"_s), u"function"_s);
    // An unknown key gives an empty type name and no error.
    EXPECT_EQ(md->getValueType(u"other"_s), QString());
    // A null is stored as null and not turned into an empty text, so the builder has to cope with
    // it.
    md->setValue(u"markdownSource"_s, Value());
    EXPECT_TRUE(md->getValue(u"markdownSource"_s).isNull());
    // A null text shows an empty view.
    kit::OffscreenHost host({300, 100});
    host.setRoot(md->builder());
    EXPECT_TRUE(host.errors().empty());
}
