// varn-run as its users meet it: the fixtures run offscreen, their layout and failures on stdout, exit codes.
#include "VarnRun.h"
#include "support/Fixtures.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

QString app(const char* name) {
    return testsupport::fixturesDir() + u"/apps/"_s + QString::fromLatin1(name);
}

TEST(VarnRun, ATwoPageDocumentShowsItsFirstPageAndLayout) {
    QTemporaryDir dir;
    const QString png = dir.filePath(u"out.png"_s);
    const RunOutput r = varnRun({app("two-pages.json"), u"--layout"_s, u"--size"_s, u"400x700"_s, u"--png"_s, png});
    EXPECT_EQ(r.exitCode, 0) << r.lines.join(u'\n').toStdString();
    EXPECT_TRUE(r.has(u"app: 两页演示 route=/"_s));
    EXPECT_TRUE(r.has(u"    PageT id=2 alias=home route=/ rect=(0, 0, 400x700)"_s))
        << r.lines.join(u'\n').toStdString();
    EXPECT_TRUE(r.has(u"    PageT id=6 alias=second route=/second/ (not shown)"_s));
    EXPECT_TRUE(r.hasPrefix(u"        RaisedButtonT id=5 alias=next rect="_s));
    const QImage image(png);
    EXPECT_EQ(image.size(), QSize(400, 700));
}

// The colours that the script's color() makes reach a text's and a box's colour keys, also inside a border map.
TEST(VarnRun, ScriptColoursReachTheComponents) {
    QTemporaryDir dir;
    const QString png = dir.filePath(u"colours.png"_s);
    const RunOutput r = varnRun({app("script-colours.json"), u"--layout"_s, u"--png"_s, png});
    const std::string all = r.lines.join(u'\n').toStdString();
    EXPECT_EQ(r.exitCode, 0) << all;
    EXPECT_TRUE(r.has(u"log: 应付 4294198070 盒子 4280391411"_s)) << all;
    EXPECT_FALSE(r.hasPrefix(u"toast"_s)) << all;
    // The box inside its margin of 12: the border's left side and the fill.
    const QRegularExpression boxLine(uR"(ContainerT id=6 alias=box rect=\(([\d.]+), ([\d.]+), )"_s);
    QRegularExpressionMatch box;
    for (const QString& line : r.lines)
        if (const auto m = boxLine.match(line); m.hasMatch()) box = m;
    ASSERT_TRUE(box.hasMatch()) << all;
    const int left = static_cast<int>(std::ceil(box.captured(1).toDouble() + 12));
    const int top = static_cast<int>(std::ceil(box.captured(2).toDouble() + 12));
    const QImage image(png);
    EXPECT_EQ(image.pixel(left + 1, top + 40), 0xFF0D47A1u);
    EXPECT_EQ(image.pixel(left + 150, top + 70), 0xFF2196F3u);
}

// A colour property reads back as its integer; a tip given that integer shows in that colour (red here), not grey.
TEST(VarnRun, AColourReadBackFromAComponentColoursATip) {
    const RunOutput r = varnRun({app("script-colours.json"), u"--tap"_s, u"check"_s});
    const std::string all = r.lines.join(u'\n').toStdString();
    EXPECT_EQ(r.exitCode, 0) << all;
    EXPECT_TRUE(r.has(u"toast[e]: 应付金额有误"_s)) << all;
}

// Scripts that hand a child slot a null, the component itself or a component above it get a red error each and the
// application runs on with its tree as it was; bodies taken out of their tabs are put back and shown.
TEST(VarnRun, ScriptsCannotBreakTheComponentTree) {
    const RunOutput r = varnRun({app("slot-casts.json"), u"--layout"_s});
    const std::string all = r.lines.join(u'\n').toStdString();
    EXPECT_EQ(r.exitCode, 0) << all;
    const QString bodies = u"[Instance of 'TextT', Instance of 'TextT', Instance of 'TextT']"_s;
    EXPECT_TRUE(r.has(u"log: tabBody put back: "_s + bodies)) << all;
    EXPECT_EQ(r.lines.filter(u"toast[e]: "_s).size(), 11) << all;
    EXPECT_EQ(r.lines.count(u"type 'Null' is not a subtype of type 'Component'"_s), 7) << all;
    EXPECT_TRUE(r.has(u"'w' (WrapT) cannot go into \"children\" of 'w' (WrapT): a component cannot hold itself or a "
                      u"component that holds it"_s))
        << all;
    EXPECT_TRUE(r.has(u"'col' (ColumnT) cannot go into \"child\" of 'box' (ContainerT): a component cannot hold itself "
                      u"or a component that holds it"_s))
        << all;
    EXPECT_TRUE(r.has(u"type 'Null' is not a subtype of type 'List<Component>'"_s)) << all;
    EXPECT_TRUE(r.has(u"log: wrap keeps: [Instance of 'TextT']"_s)) << all;
    EXPECT_TRUE(r.has(u"log: tab keeps: "_s + bodies)) << all;
    EXPECT_EQ(r.lines.filter(u"TextT id=104 alias=b0 rect="_s).size(), 1) << all;
}

TEST(VarnRun, ARouteStacksItsPageAboveHome) {
    const RunOutput r = varnRun({app("two-pages.json"), u"--route"_s, u"/second/"_s, u"--layout"_s});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.has(u"app: 两页演示 route=/second/"_s));
    EXPECT_TRUE(r.has(u"    PageT id=2 alias=home route=/ rect=(0, 0, 414x736) covered"_s))
        << r.lines.join(u'\n').toStdString();
    EXPECT_TRUE(r.has(u"    PageT id=6 alias=second route=/second/ rect=(0, 0, 414x736)"_s));
}

TEST(VarnRun, TapsFindComponentsByAliasOrId) {
    const RunOutput r =
        varnRun({app("two-pages.json"), u"--tap"_s, u"next"_s, u"--tap"_s, u"cpe99"_s, u"--wait"_s, u"50"_s});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.hasPrefix(u"tap: next at ("_s)) << r.lines.join(u'\n').toStdString();
    // The press ran the button's script: its print shows, or, while print is not provided, its failure names it.
    bool ran = r.has(u"log: 打开第二页 1"_s);
    for (const QString& line : r.lines)
        ran = ran || line.contains(uR"("componentTriggers":"next","componentMethodTriggers":"onPressed")"_s);
    EXPECT_TRUE(ran) << r.lines.join(u'\n').toStdString();
    EXPECT_TRUE(r.has(u"tap: cpe99 not found"_s));
}

TEST(VarnRun, TypedFieldsReachTheFormScript) {
    const RunOutput r =
        varnRun({app("form-login.json"), u"--type"_s, u"account=zhang.san"_s, u"--type"_s, u"shop=1024"_s, u"--tap"_s,
                 u"login"_s, u"--type"_s, u"login=x"_s, u"--layout"_s, u"--wait"_s, u"100"_s});
    const std::string all = r.lines.join(u'\n').toStdString();
    EXPECT_EQ(r.exitCode, 0) << all;
    EXPECT_TRUE(r.has(u"type: account \"zhang.san\""_s)) << all;
    EXPECT_TRUE(r.hasPrefix(u"tap: login at ("_s)) << all;
    EXPECT_TRUE(r.has(u"type: login is a RaisedButtonT, not a text field"_s)) << all;
    EXPECT_TRUE(r.hasPrefix(u"            TextFieldT id=14 alias=account rect="_s)) << all;
    EXPECT_TRUE(
        r.has(u"            TextFieldT id=14 alias=account rect=(16, 103.063, 382x37.2031) data=\"zhang.san\""_s))
        << all;
    // The button's script put both typed values into the result text.
    bool shown = false;
    for (const QString& line : r.lines)
        shown = shown || (line.contains(u"alias=result"_s) && line.endsWith(u"data=\"账号 zhang.san，门店 1024\""_s));
    EXPECT_TRUE(shown) << all;
}

// A tip that a script shows is printed and drawn: the picture shows what a window would, the toast near the bottom.
TEST(VarnRun, ThePictureHasTheToastsOfTheRun) {
    QTemporaryDir dir;
    const QString png = dir.filePath(u"toast.png"_s);
    const RunOutput r =
        varnRun({app("form-login.json"), u"--type"_s, u"account=zhang.san"_s, u"--type"_s, u"shop=1024"_s, u"--tap"_s,
                 u"login"_s, u"--size"_s, u"400x700"_s, u"--wait"_s, u"300"_s, u"--png"_s, png});
    const std::string all = r.lines.join(u'\n').toStdString();
    ASSERT_EQ(r.exitCode, 0) << all;
    EXPECT_TRUE(r.has(u"toast: 账号 zhang.san，门店 1024"_s)) << all;
    const QImage image(png);
    ASSERT_EQ(image.size(), QSize(400, 700));
    // The default kind's box: black at 54 % over the white page.
    int box = 0;
    for (int y = 560; y < 650; ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            box += std::abs(c.red() - 117) < 8 && std::abs(c.green() - 117) < 8 && std::abs(c.blue() - 117) < 8;
        }
    EXPECT_GT(box, 1000) << "no toast in the picture";
}

// Fields in password mode type and lay out without what they hold; an ordinary field shows its text.
TEST(VarnRun, TypedPasswordsStayOutOfTheOutput) {
    QTemporaryDir dir;
    const QString doc = dir.filePath(u"passwords.json"_s);
    QFile file(doc);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"componentType":"AppT","componentId":1,"appName":"密码","initialRoute":"/","pageList":[
      {"componentType":"PageT","componentId":2,"routerPath":"/","child":{"componentType":"ColumnT","componentId":3,
       "children":[
        {"componentType":"TextFieldT","componentId":4,"componentAlias":"obscured","obscureText":true,"data":""},
        {"componentType":"TextFieldItemT","componentId":5,"componentAlias":"item","isInputPwd":true,"data":""},
        {"componentType":"AdminLoginTextFieldT","componentId":6,"componentAlias":"login","isInputPwd":true,
         "data":""},
        {"componentType":"TextFieldT","componentId":7,"componentAlias":"plain","data":""}]}}]})");
    file.close();
    QStringList args{doc};
    for (const char* alias : {"obscured", "item", "login", "plain"})
        args << u"--type"_s << QString::fromLatin1(alias) + u"=pw123"_s;
    args << u"--layout"_s;
    const RunOutput r = varnRun(args);
    const std::string all = r.lines.join(u'\n').toStdString();
    EXPECT_EQ(r.exitCode, 0) << all;
    for (const char* alias : {"obscured", "item", "login"}) {
        EXPECT_TRUE(r.has(u"type: "_s + QString::fromLatin1(alias) + u" (hidden)"_s)) << alias << "\n" << all;
        bool laidOut = false;
        for (const QString& line : r.lines)
            laidOut = laidOut || (line.contains(u"alias="_s + QString::fromLatin1(alias) + u' ') &&
                                  line.endsWith(u"data=(hidden)"_s));
        EXPECT_TRUE(laidOut) << alias << "\n" << all;
    }
    EXPECT_TRUE(r.has(u"type: plain \"pw123\""_s)) << all;
    EXPECT_EQ(r.lines.filter(u"pw123"_s).size(), 2) << "only the plain field's typing and layout lines\n" << all;
}

// No secret reaches the log, a toast or the layout, however a script quotes it: printed, shown, held by a text, or
// in the source of a statement whose failure is reported.
TEST(VarnRun, SecretsStayOutOfLogToastsAndLayout) {
    QTemporaryDir dir;
    const QString doc = dir.filePath(u"secrets.json"_s);
    QFile file(doc);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"componentType":"AppT","componentId":1,"appName":"secrets","initialRoute":"/",
     "sourceCode":"__go_onTap() {\n  print(\"{'password': 'pw-sq-2'}\");\n  print('Authorization: Bearer tk-abc');\n  tips(\"{'token': 'tok-toast'}\");\n  notDefined({'password': 'secret-pw-123', 'token': 'tok-xyz'});\n}",
     "pageList":[
      {"componentType":"PageT","componentId":2,"routerPath":"/","child":{"componentType":"ColumnT","componentId":3,
       "children":[
        {"componentType":"GestureDetectorT","componentId":4,"componentAlias":"go","child":
          {"componentType":"ContainerT","componentId":5,"height":48.0,"width":200.0,"color":4293454582}},
        {"componentType":"TextT","componentId":6,"componentAlias":"shown","data":"{'password': 'lay-pw-1'}"}]}}]})");
    file.close();
    const RunOutput r = varnRun({doc, u"--tap"_s, u"go"_s, u"--wait"_s, u"300"_s, u"--layout"_s});
    const std::string all = r.lines.join(u'\n').toStdString();
    EXPECT_EQ(r.exitCode, 0) << all;
    EXPECT_TRUE(r.hasPrefix(u"toast: "_s)) << all;
    EXPECT_FALSE(r.lines.filter(u"notDefined"_s).isEmpty()) << "the failure is reported\n" << all;
    for (const char* secret : {"pw-sq-2", "tk-abc", "tok-toast", "secret-pw-123", "tok-xyz", "lay-pw-1"})
        EXPECT_TRUE(r.lines.filter(QString::fromLatin1(secret)).isEmpty()) << secret << "\n" << all;
}

TEST(VarnRun, NavigationTapsReachTheirScripts) {
    const RunOutput r = varnRun({app("navigation.json"), u"--tap"_s, u"39"_s, u"--tap"_s, u"nav"_s, u"--tap"_s,
                                 u"banner"_s, u"--wait"_s, u"600"_s});
    const std::string all = r.lines.join(u'\n').toStdString();
    EXPECT_EQ(r.exitCode, 0) << all;
    // The second header, the third bar item (the bar's middle), the carousel's first page.
    EXPECT_TRUE(r.has(u"log: 选项卡 1"_s)) << all;
    EXPECT_TRUE(r.has(u"log: 底部导航 2，选中 2"_s)) << all;
    EXPECT_TRUE(r.has(u"log: 点击轮播 0"_s)) << all;
}

// A keyboard alone works the overlays an application opens: the script's popup menu and bottom menu are picked from
// with Tab and Enter, Escape cancels the input dialog, and each time the focus comes back to the button that opened
// it, where Shift+Tab goes on from.
TEST(VarnRun, KeysWorkTheOverlaysOfAnApplication) {
    QStringList args{app("overlays-keyboard.json")};
    const auto keys = [&args](std::initializer_list<const char*> names) {
        for (const char* name : names)
            args << u"--tap"_s << u"key:"_s + QString::fromLatin1(name);
    };
    keys({"Tab", "Tab", "Tab", "Tab", "Return", "Tab", "Tab", "Return"});
    keys({"Shift+Tab", "Return", "Tab", "Return"});
    keys({"Shift+Tab", "Return", "a", "Escape", "Tab"});
    const RunOutput r = varnRun(args);
    const std::string all = r.lines.join(u'\n').toStdString();
    EXPECT_EQ(r.exitCode, 0) << all;
    EXPECT_TRUE(r.has(u"log: 弹出菜单 乙"_s)) << all;
    EXPECT_TRUE(r.has(u"log: 底部菜单 拍照"_s)) << all;
    EXPECT_TRUE(r.has(u"log: 输入 null"_s)) << all;
    // The buttons stand one under the other: after the input dialog the focus is on its button and Tab goes on to
    // the bottom menu's.
    QStringList focus;
    for (const QString& line : r.lines)
        if (line.startsWith(u"key: "_s)) focus << line.mid(line.indexOf(u"focus "_s) + 6);
    ASSERT_EQ(focus.size(), 17) << all;
    EXPECT_EQ(focus[8], focus[2]) << "back on the bottom menu's button";
    EXPECT_EQ(focus[16], focus[2]) << "Tab from the input dialog's button";
}

TEST(VarnRun, EmbeddedApplicationsOpenFromTheirFolder) {
    const RunOutput r = varnRun({app("embedded.json"), u"--layout"_s});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.has(u"      VarnAppT id=3 alias=inner rect=(0, 0, 414x736)"_s)) << r.lines.join(u'\n').toStdString();
}

TEST(VarnRun, AListPagesThroughTheStandInAndRevealsARow) {
    const QString standIn = testsupport::fixturesDir() + u"/devserver"_s;
    const RunOutput r = varnRun({app("list-paging.json"), u"--stand-in"_s, standIn, u"--tap"_s, u"more"_s, u"--tap"_s,
                                 u"jump"_s, u"--layout"_s});
    EXPECT_EQ(r.exitCode, 0) << r.lines.join(u'\n').toStdString();
    EXPECT_TRUE(r.hasPrefix(u"stand-in: http://127.0.0.1:"_s));
    // Page 2 came in (rows 20 to 39) and row 35 ends at the bottom of the 736 high window.
    const int at = static_cast<int>(r.lines.indexOf(u"              row 35:"_s));
    ASSERT_GE(at, 0) << r.lines.join(u'\n').toStdString();
    EXPECT_TRUE(r.lines[at + 1].endsWith(u"rect=(0, 679, 414x57)"_s)) << r.lines[at + 1].toStdString();
}

TEST(VarnRun, AReorderableListShowsEveryRow) {
    const RunOutput r = varnRun({app("list-reorder.json"), u"--layout"_s});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.has(u"              row 7:"_s)) << r.lines.join(u'\n').toStdString();
    EXPECT_TRUE(r.hasPrefix(u"                ContainerT id="_s));
}

TEST(VarnRun, ARowsCopyOfAComponentIsTappedByAliasAndRow) {
    const RunOutput r = varnRun({app("list-reorder.json"), u"--tap"_s, u"title:1"_s, u"--tap"_s, u"title:99"_s,
                                 u"--tap"_s, u"nosuch:1"_s, u"--wait"_s, u"50"_s});
    EXPECT_EQ(r.exitCode, 0);
    // The second row's title, below the 48 high header and the first 56 high row.
    EXPECT_TRUE(r.hasPrefix(u"tap: title:1 at ("_s)) << r.lines.join(u'\n').toStdString();
    bool secondRow = false;
    for (const QString& line : r.lines)
        if (line.startsWith(u"tap: title:1 at ("_s)) secondRow = line.section(u", "_s, 1).chopped(1).toDouble() > 104;
    EXPECT_TRUE(secondRow) << r.lines.join(u'\n').toStdString();
    EXPECT_TRUE(r.has(u"tap: title:99 not found"_s));
    EXPECT_TRUE(r.has(u"tap: nosuch:1 not found"_s));
}

// Taps press only what a person could: a label scrolled out of its list and a button under a box drawn over it are
// reported and not pressed (a press there would land on what lies there), a label that reads the same twice is
// listed, the topmost taken and "#N" picks another; a row only partly in view is pressed where it shows.
TEST(VarnRun, TapsPressOnlyWhatShowsAndIsOnTop) {
    QStringList args{app("taps-reach.json")};
    for (const char* tap :
         {"text:第5行", "row5", "under", "text:底下", "text:第3行", "text:保存", "text:保存#1", "text:保存#3"})
        args << u"--tap"_s << QString::fromUtf8(tap);
    const RunOutput r = varnRun(args << u"--wait"_s << u"50"_s);
    const std::string all = r.lines.join(u'\n').toStdString();
    EXPECT_EQ(r.exitCode, 0) << all;
    EXPECT_TRUE(r.has(u"tap: text:第5行 is scrolled out of view (clipped by its scroll view)"_s)) << all;
    EXPECT_TRUE(r.has(u"tap: row5 is scrolled out of view (clipped by its scroll view)"_s)) << all;
    EXPECT_TRUE(r.has(u"tap: under is covered by something drawn over it"_s)) << all;
    EXPECT_TRUE(r.has(u"tap: text:底下 is covered by something drawn over it"_s)) << all;
    // The list is 120 high and the third row's text begins near 110: pressed in the middle of what shows of it.
    EXPECT_TRUE(r.hasPrefix(u"tap: text:第3行 at (207, 11"_s)) << all;
    EXPECT_TRUE(r.has(u"log: 第3行"_s)) << all;
    EXPECT_TRUE(r.hasPrefix(u"tap: text:保存 matches 2 times: #1 ("_s)) << all;
    EXPECT_EQ(r.lines.filter(u"log: "_s), (QStringList{u"log: 第3行"_s, u"log: B 保存"_s, u"log: A 保存"_s})) << all;
    EXPECT_TRUE(r.has(u"tap: text:保存#3 has no match of that number"_s)) << all;
}

// What a person can press without a text or component of its own is found too: a chart's legend entry by the text
// it draws, the desk panel's drawn chevron by what it says aloud, and an embedded application's components by their
// own aliases.
TEST(VarnRun, TapsFindLegendEntriesChevronsAndEmbeddedComponents) {
    const RunOutput legend = varnRun({app("charts.json"), u"--tap"_s, u"text:一店"_s, u"--wait"_s, u"50"_s});
    EXPECT_TRUE(legend.hasPrefix(u"tap: text:一店 at ("_s)) << legend.lines.join(u'\n').toStdString();

    // The desks show once the panel has opened (600 ms of the clock after each step).
    const RunOutput desks =
        varnRun({app("admin-select.json"), u"--tap"_s, u"label:展开#1"_s, u"--tap"_s, u"text:A1"_s});
    const std::string all = desks.lines.join(u'\n').toStdString();
    EXPECT_TRUE(desks.hasPrefix(u"tap: label:展开#1 matches 2 times: "_s)) << all;
    EXPECT_TRUE(desks.has(u"log: 台桌 [2, 1]"_s)) << all;

    const RunOutput inner = varnRun({app("embedded.json"), u"--tap"_s, u"next"_s});
    EXPECT_TRUE(inner.has(u"log: 打开第二页 1"_s)) << inner.lines.join(u'\n').toStdString();
}

// A run of a rich text is found by its words and pressed where it shows: a Markdown link (text: and label:), a
// Markdown table cell, a tip's links; and a chart's legend entry is found by what it says aloud although texts that
// read the same lie on the page under the charts.
TEST(VarnRun, TapsFindRunsOfRichTextAndLegendsOverHiddenTexts) {
    const RunOutput notes = varnRun({app("display-markdown.json"), u"--tap"_s, u"text:打开订单应用"_s, u"--tap"_s,
                                     u"label:打开订单应用"_s, u"--tap"_s, u"text:苹果"_s, u"--wait"_s, u"50"_s});
    const std::string all = notes.lines.join(u'\n').toStdString();
    EXPECT_TRUE(notes.hasPrefix(u"tap: text:打开订单应用 at ("_s)) << all;
    EXPECT_TRUE(notes.hasPrefix(u"tap: label:打开订单应用 at ("_s)) << all;
    EXPECT_EQ(notes.lines.filter(u"log: 链接 打开订单应用 varn://1234/home 订单"_s).size(), 2) << all;
    EXPECT_TRUE(notes.hasPrefix(u"tap: text:苹果 at ("_s)) << all;

    const RunOutput tips = varnRun({app("display-tips.json"), u"--tap"_s, u"label:去补货"_s, u"--tap"_s,
                                    u"text:不再提示"_s, u"--layout"_s, u"--wait"_s, u"50"_s});
    const std::string tipLines = tips.lines.join(u'\n').toStdString();
    EXPECT_TRUE(tips.hasPrefix(u"tap: label:去补货 at ("_s)) << tipLines;
    EXPECT_TRUE(tips.hasPrefix(u"tap: text:不再提示 at ("_s)) << tipLines;

    const RunOutput charts = varnRun({testsupport::fixturesDir() + u"/devserver/TqCPEAPP/salesReport"_s,
                                      u"--stand-in"_s, testsupport::fixturesDir() + u"/devserver"_s, u"--route"_s,
                                      u"/charts/"_s, u"--tap"_s, u"text:西湖店"_s, u"--wait"_s, u"50"_s});
    const std::string chartLines = charts.lines.join(u'\n').toStdString();
    EXPECT_TRUE(charts.hasPrefix(u"tap: text:西湖店 matches "_s)) << chartLines;
    EXPECT_FALSE(charts.has(u"tap: text:西湖店 is not shown"_s)) << chartLines;
}

// A drag presses its target, moves at an even pace and lets go after a rest: a list pulled down refreshes, a row
// slid to the left shows its actions, which then take taps, and a zoomed chart pans.
TEST(VarnRun, DragsPullSlideAndPan) {
    const RunOutput pulled = varnRun({app("interaction-buttons.json"), u"--drag"_s, u"pull:0,300"_s});
    EXPECT_TRUE(pulled.hasPrefix(u"drag: pull from ("_s)) << pulled.lines.join(u'\n').toStdString();
    EXPECT_TRUE(pulled.has(u"log: 刷新"_s)) << pulled.lines.join(u'\n').toStdString();

    const RunOutput slid = varnRun({app("navigation.json"), u"--tap"_s, u"del0"_s, u"--drag"_s, u"row0:-200,0"_s,
                                    u"--tap"_s, u"del0"_s, u"--wait"_s, u"50"_s});
    EXPECT_TRUE(slid.has(u"tap: del0 is not shown"_s)) << slid.lines.join(u'\n').toStdString();
    EXPECT_EQ(slid.lines.filter(u"log: 删除订单"_s), QStringList{u"log: 删除订单 1001"_s});

    QTemporaryDir dir;
    const auto chart = [&dir](bool pan) {
        const QString png = dir.filePath(pan ? u"panned.png"_s : u"zoomed.png"_s);
        QStringList args{app("charts.json"), u"--png"_s, png};
        for (int i = 0; i < 3; ++i)
            args << u"--tap"_s << u"wheel:lines"_s;
        if (pan) args << u"--drag"_s << u"lines:120,0"_s;
        EXPECT_EQ(varnRun(args << u"--wait"_s << u"1500"_s).exitCode, 0);
        return QImage(png);
    };
    const QImage zoomed = chart(false), panned = chart(true);
    ASSERT_FALSE(zoomed.isNull());
    EXPECT_EQ(zoomed.copy(0, 0, 414, 300), panned.copy(0, 0, 414, 300)) << "the bar chart above stays";
    EXPECT_NE(zoomed.copy(0, 380, 414, 200), panned.copy(0, 380, 414, 200)) << "the zoomed line chart moved";

    EXPECT_EQ(varnRun({app("navigation.json"), u"--drag"_s, u"row0"_s}).exitCode, 2) << "a drag without its offset";
}

// In design mode the pages go into the design application: nothing runs, and a tap selects instead of pressing.
TEST(VarnRun, TheDesignFlagShowsAPageInDesignModeAndATapSelects) {
    QTemporaryDir dir;
    const QString png = dir.filePath(u"design.png"_s);
    const RunOutput r =
        varnRun({app("two-pages.json"), u"--design"_s, u"--tap"_s, u"next"_s, u"--png"_s, png, u"--layout"_s});
    EXPECT_EQ(r.exitCode, 0) << r.lines.join(u'\n').toStdString();
    EXPECT_TRUE(r.has(u"design: route=/"_s));
    EXPECT_FALSE(r.has(u"log: 打开第二页 1"_s));
    EXPECT_FALSE(r.has(u"log: 应用加载"_s));
    // The tap lands on the button's label, the innermost component there, which is outlined in red along its top
    // edge.
    QString button;
    for (const QString& l : r.lines)
        if (l.contains(u"TextT id=9"_s)) button = l;
    const QRegularExpression rect(uR"(rect=\(([\d.]+), ([\d.]+), ([\d.]+)x([\d.]+)\))"_s);
    const auto m = rect.match(button);
    ASSERT_TRUE(m.hasMatch()) << button.toStdString();
    const QImage image(png);
    const QColor top =
        image.pixelColor(int(m.captured(1).toDouble() + m.captured(3).toDouble() / 2), int(m.captured(2).toDouble()));
    EXPECT_GT(top.red(), 200);
    EXPECT_LT(top.green(), 140);
    const RunOutput second = varnRun({app("two-pages.json"), u"--design"_s, u"--route"_s, u"/second/"_s});
    EXPECT_TRUE(second.has(u"design: route=/second/"_s));
}

TEST(VarnRun, DocumentsThatCannotRunExitWithTwo) {
    QTemporaryDir dir;
    const QString broken = dir.filePath(u"broken.json"_s);
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"componentType":"AppT",)");
    f.close();
    const QString page = dir.filePath(u"page.json"_s);
    QFile p(page);
    ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    p.write(R"({"componentType":"PageT","componentId":1})");
    p.close();
    const QString wrongRoot = dir.filePath(u"wrong-root.json"_s);
    QFile w(wrongRoot);
    ASSERT_TRUE(w.open(QIODevice::WriteOnly));
    w.write(R"({"componentType":"AppT","componentId":1,"initialRoute":5,
                "pageList":[{"componentType":"PageT","componentId":2,"routerPath":"/"}]})");
    w.close();
    const QString wrongChild = dir.filePath(u"wrong-child.json"_s);
    QFile wc(wrongChild);
    ASSERT_TRUE(wc.open(QIODevice::WriteOnly));
    wc.write(R"({"componentType":"AppT","componentId":1,"pageList":[{"componentType":"PageT","componentId":2,
                "routerPath":"/","child":{"componentType":"ContainerT","componentId":3,"color":"red"}}]})");
    wc.close();
    struct Case {
        QStringList args;
        QString failure;
    };
    const Case cases[] = {
        {{broken}, u"failure: 加载应用失败... 文档不是完整的 JSON 对象："_s},
        {{page}, u"failure: 加载应用失败... 文档的根不是应用"_s},
        {{wrongRoot},
         u"failure: 加载应用失败... 组件数据有误->AppT(componentId:1)：\"initialRoute\": type 'int' is not a subtype "
         u"of "
         u"type 'String?'"_s},
        {{wrongChild}, u"failure: 加载应用失败... 组件数据有误->ContainerT(componentId:3)："_s},
        {{dir.filePath(u"absent.json"_s)}, u"failure: 无法读取文档"_s},
    };
    for (const Case& c : cases) {
        const RunOutput r = varnRun(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.hasPrefix(c.failure)) << r.lines.join(u'\n').toStdString();
    }
    // A refused document says what is wrong with it.
    const std::pair<QByteArray, QString> refusals[] = {
        {R"({"componentType":"AppT","x":)" + QByteArray(600, '[') + QByteArray(600, ']') + "}",
         u"deeper than 512 levels: level 513"_s},
        {R"({"componentType":"AppT","componentId":NaN})", u"NaN is not a number"_s},
        {R"({"componentType":"AppT","componentId":1e999})", u"1e999 is not a number JSON can hold"_s},
    };
    for (const auto& [text, mention] : refusals) {
        const QString path = dir.filePath(u"refused.json"_s);
        QFile r(path);
        ASSERT_TRUE(r.open(QIODevice::WriteOnly | QIODevice::Truncate));
        r.write(text);
        r.close();
        const RunOutput out = varnRun({path});
        EXPECT_EQ(out.exitCode, 2);
        EXPECT_TRUE(out.hasPrefix(u"failure: 加载应用失败... 文档不是完整的 JSON 对象："_s));
        EXPECT_TRUE(out.lines.join(u'\n').contains(mention)) << out.lines.join(u'\n').toStdString();
    }
    EXPECT_EQ(varnRun({u"--size"_s, u"nope"_s}).exitCode, 2);
    EXPECT_EQ(varnRun({}).exitCode, 2);
}

} // namespace

TEST(VarnRun, TheSampleNoteStandsAtTheTopOfItsPage) {
    const RunOutput r = varnRun({app("note_sample.json"), u"--layout"_s});
    EXPECT_EQ(r.exitCode, 0) << r.lines.join(u'\n').toStdString();
    EXPECT_TRUE(r.has(u"          NoteT id=3 alias=weeklyNote rect=(0, 0, 414x208)"_s))
        << r.lines.join(u'\n').toStdString();
}

TEST(VarnRun, TheMultimediaEditorShowsPicturesFromTheStandIn) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath(u"media.png"_s);
    const RunOutput r =
        varnRun({app("media-editor.json"), u"--stand-in"_s, testsupport::fixturesDir() + u"/devserver"_s, u"--size"_s,
                 u"400x1000"_s, u"--layout"_s, u"--png"_s, png});
    EXPECT_EQ(r.exitCode, 0) << r.lines.join(u'\n').toStdString();
    EXPECT_TRUE(r.has(u"      MultiMediaEditorT id=3 alias=editor rect=(0, 0, 400x1000)"_s))
        << r.lines.join(u'\n').toStdString();
    const QImage shot(png);
    ASSERT_FALSE(shot.isNull());
    // The big picture's sky under the first header, and a red square of the small pictures' grid.
    const QColor sky = shot.pixelColor(100, 60);
    EXPECT_GT(sky.blue(), 200);
    EXPECT_LT(sky.red(), 140);
    const QColor square = shot.pixelColor(20, 410);
    EXPECT_GT(square.red(), 200);
    EXPECT_LT(square.green(), 180);
    // The big picture's delete button lies on the picture, which goes on to its right; on the red picture of the
    // grid the button's pale disc keeps it readable.
    const QColor disc = shot.pixelColor(341, 58);
    EXPECT_GT(std::min({disc.red(), disc.green(), disc.blue()}), 220);
    const QColor right = shot.pixelColor(371, 58);
    EXPECT_GT(right.blue(), 200);
    EXPECT_LT(right.red(), 140);
    const QColor onRed = shot.pixelColor(97, 428);
    EXPECT_GT(std::min({onRed.red(), onRed.green(), onRed.blue()}), 220);
}
