#include "base/Clock.h"
#include "kit/host/OffscreenHost.h"
#include "kit/material/Buttons.h"
#include "kit/popup/ToastService.h"
#include "kit/widgets/Text.h"
#include "norm/MapListTreeList.h"
#include "norm/NormUi.h"
#include "norm/TqNorm.h"
#include "platform/Services.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;
using namespace kit;

namespace {

class LogViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        TqNorm::clearPrintLog();
        platform::installServices(platform::Services::standIns());
    }
    // Services are global too, so the desktop ones return after each test.
    void TearDown() override { platform::installServices(platform::Services::desktop()); }

    // The rich texts on screen, top to bottom, as plain text.
    std::vector<QString> lines() {
        std::vector<std::pair<double, QString>> found;
        // The order in which elements are found need not be the order on screen, so each text is
        // paired with the global y of its box and sorted by it.
        for (Element* e : host.findElementsOfType<RichText>()) {
            const auto* box = static_cast<const RenderBox*>(e->findRenderObject());
            found.emplace_back(box->localToGlobal({0, 0}).dy,
                               static_cast<const RichText&>(e->widget()).props.text.toPlainText());
        }
        std::stable_sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
        std::vector<QString> texts;
        for (auto& [y, text] : found)
            texts.push_back(text);
        return texts;
    }
    // Returns a pointer into the live tree, or null if no text ends so. Use it before the next
    // pump, which may replace the widget.
    const RichText* richTextEnding(const QString& tail) {
        for (Element* e : host.findElementsOfType<RichText>()) {
            const auto& w = static_cast<const RichText&>(e->widget());
            if (w.props.text.toPlainText().endsWith(tail)) return &w;
        }
        return nullptr;
    }
    // Finds the element by the widget's address, not its text, and gives the zero offset when
    // nothing matches.
    Offset centreOf(const RichText* w) {
        for (Element* e : host.findElementsOfType<RichText>())
            if (&e->widget() == w) {
                auto* box = static_cast<RenderBox*>(e->findRenderObject());
                return box->localToGlobal({box->size().width / 2, box->size().height / 2});
            }
        return {};
    }

    // The recorder stands before its override so that it outlives it.
    RecordingNormUi ui;
    NormUiOverride uiOverride{ui};
    // Its manual clock is the current clock while it lives.
    OffscreenHost host{{400, 600}};
    base::ManualClock& clock = host.clock();
};

TEST_F(LogViewTest, NewestEntryIsAtTheBottomWithItsTimeAndCount) {
    TqNorm::printLog(u"first"_s);
    clock.advance(10s);
    TqNorm::printLog(u"second"_s, logColor::red);
    // Two more loggings of the newest text make its count 3. They use the default colour, yet the
    // row must stay red.
    TqNorm::printLog(u"second"_s);
    TqNorm::printLog(u"second"_s);
    host.setRoot(TqNorm::getPrintLogWidgetFromLogData());
    host.pump();

    const auto shown = lines();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].endsWith(u"first"_s)) << shown[0].toStdString();
    // Time label, then the count, then the text.
    EXPECT_EQ(shown[1],
              u' ' + TqNorm::timeHandleDate(QDateTime::fromMSecsSinceEpoch(clock.nowUs() / 1000)) + u"  3  second"_s);

    // The count is white on red and the text keeps the colour of its first logging.
    const RichText* row = richTextEnding(u"second"_s);
    ASSERT_NE(row, nullptr);
    const TextSpan& label = *row->props.text.textSpan();
    // The span tree has the count as its first child and the logged text as its second; the time
    // label comes before both.
    ASSERT_EQ(label.children.size(), 2u);
    const TextSpan& count = *label.children[0].textSpan();
    EXPECT_EQ(count.style->backgroundColor, Colors::red);
    EXPECT_EQ(count.style->color, Colors::white);
    EXPECT_EQ(label.children[1].textSpan()->style->color, Color(logColor::red));
}

TEST_F(LogViewTest, TheTimeLabelKeepsClearOfTheText) {
    TqNorm::printLog(u"日志"_s);
    host.setRoot(TqNorm::getPrintLogWidgetFromLogData());
    host.pump();
    const RichText* row = richTextEnding(u"日志"_s);
    ASSERT_NE(row, nullptr);
    const Offset centre = centreOf(row);
    // The list paints no background of its own: the panel's is white.
    QImage shot(host.image().size(), QImage::Format_RGB32);
    shot.fill(Qt::white);
    QPainter(&shot).drawImage(0, 0, host.image());
    // Columns across the row's line: the label's black fill ends, white follows, then the text's first glyph.
    const auto column = [&](int x, auto test) {
        for (int y = int(centre.dy) - 8; y <= int(centre.dy) + 8; ++y)
            if (test(QColor(shot.pixel(x, y)))) return true;
        return false;
    };
    const auto black = [](const QColor& c) { return c.red() < 40 && c.green() < 40 && c.blue() < 40; };
    // Nearly white pixels, with every channel at 200 or more, are not ink, so the faint edge of a
    // smoothed glyph does not count as the start of the text.
    const auto ink = [&](const QColor& c) { return !black(c) && std::min({c.red(), c.green(), c.blue()}) < 200; };
    int labelEnd = -1;
    // Keeps the last black column. White digits inside the label leave gaps in the fill, so the
    // first change from black would be too early.
    for (int x = 0; x < shot.width(); ++x)
        if (column(x, black)) labelEnd = x;
    ASSERT_GT(labelEnd, 0);
    int textStart = -1;
    for (int x = labelEnd + 1; x < shot.width() && textStart < 0; ++x)
        if (column(x, ink)) textStart = x;
    ASSERT_GT(textStart, 0);
    // If the fill ends at x = 100, the first ink may be at 104 but not at 103.
    EXPECT_GE(textStart - labelEnd, 4) << "the label's fill ends at " << labelEnd << ", the text starts at "
                                       << textStart;
    host.image().save(QDir::temp().filePath(u"norm_log_line.png"_s));
}

TEST_F(LogViewTest, AMapShowsAsAClosedTreeThatOpensWithItsArrow) {
    const auto map = base::Value::map({{u"a"_s, 1}, {u"b"_s, u"x"_s}});
    TqNorm::printLog(map);
    TqNorm::printLog(base::Value());
    host.setRoot(TqNorm::getPrintLogWidgetFromLogData());
    host.pump();

    std::vector<QString> texts;
    const auto readTexts = [&] {
        texts.clear();
        for (Element* e : host.findElementsOfType<Text>())
            texts.push_back(static_cast<const Text&>(e->widget()).props.data);
    };
    readTexts();
    // Closed, the map is a single Text with its compact form. The null is drawn as RichText and so
    // is not counted here.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], u"{a:1,b:\"x\"}"_s);
    // A logged null shows the text null.
    EXPECT_NE(richTextEnding(u"null"_s), nullptr);

    const auto arrows = host.findElementsOfType<IconButton>();
    // Only the map has an arrow; the null has nothing to open.
    ASSERT_EQ(arrows.size(), 1u);
    auto* box = static_cast<RenderBox*>(arrows[0]->findRenderObject());
    host.tap(box->localToGlobal({box->size().width / 2, box->size().height / 2}));
    host.pump();
    readTexts();
    // Opening keeps the summary line and adds three texts for each of the two keys: key, colon and
    // value, seven in all.
    EXPECT_EQ(texts, (std::vector<QString>{u"{a:1,b:\"x\"}"_s, u"a"_s, u":"_s, u"1"_s, u"b"_s, u":"_s, u"\"x\""_s}));
    EXPECT_TRUE(host.errors().empty());
    host.image().save(QDir::temp().filePath(u"norm_log_tree.png"_s));
}

TEST_F(LogViewTest, LongPressCopiesTheEntryText) {
    TqNorm::printLog(u"copy me"_s);
    host.setRoot(TqNorm::getPrintLogWidgetFromLogData());
    host.pump();
    const Offset at = centreOf(richTextEnding(u"copy me"_s));
    host.pointerDown(at);
    // The pointer stays down while the clock moves 600 ms, so the press is recognised as long
    // before it is released.
    host.pump(600ms);
    host.pointerUp();
    host.pump();
    // Only the logged text is copied, without the time label in front of it.
    EXPECT_EQ(platform::services().clipboard->text(), u"copy me"_s);
    ASSERT_EQ(ui.countOf(u"toast"_s), 1);
    EXPECT_EQ(ui.callsOf(u"toast"_s)[0].text, u"已复制"_s);
}

TEST_F(LogViewTest, ViewerShowsTheLogOfItsMomentAndCloses) {
    TqNorm::printLog(u"before"_s);
    // The viewer opens as an entry of the toast service, so the root must contain the overlay that
    // shows those entries. Its grey page makes the white panel visible in the pixel check.
    host.setRoot(ToastService::instance().overlayBuilder(make<ColoredBox>({.color = Colors::grey})));
    host.pump();
    TqNorm::showPrintLog();
    host.pumpAndSettle();
    TqNorm::printLog(u"after"_s);
    host.pumpAndSettle();

    EXPECT_NE(richTextEnding(u"before"_s), nullptr);
    // The viewer shows the list as it was on opening, so a line logged meanwhile appears only when
    // it is opened again, as checked below.
    EXPECT_EQ(richTextEnding(u"after"_s), nullptr);
    bool titled = false;
    for (Element* e : host.findElementsOfType<Text>())
        titled = titled || static_cast<const Text&>(e->widget()).props.data == u"printLog"_s;
    EXPECT_TRUE(titled);
    // The panel is white over the page below.
    EXPECT_EQ(host.pixel(390, 590), QColor(Qt::white));

    // The close button sits at the header's start.
    host.tap({24, 24});
    host.pumpAndSettle();
    EXPECT_EQ(richTextEnding(u"before"_s), nullptr);
    EXPECT_EQ(ToastService::instance().entryCount(), 0);

    // The window's back key (Escape) closes it as its close button does.
    TqNorm::showPrintLog();
    host.pumpAndSettle();
    EXPECT_NE(richTextEnding(u"after"_s), nullptr);
    EXPECT_TRUE(ToastService::instance().closeTopmost());
    host.pumpAndSettle();
    EXPECT_EQ(ToastService::instance().entryCount(), 0);
}

TEST(MapListTreeListCopy, ValuesJsonCannotHoldCopyAsText) {
    const auto odd = base::Value::list({std::numeric_limits<double>::quiet_NaN()});
    // JSON has no NaN, so copying falls back to the text form instead of failing or losing the
    // value.
    EXPECT_EQ(MapListTreeList::copyText({.key = QString(), .value = odd}), u"[NaN]"_s);
}

} // namespace
