/*
 * Checks the drop-down MenuList: first its search rule and the pinyin forms behind it, then the
 * widget on an offscreen host. The view tests build the list with show, tap the closed view with
 * open and read the result from Text widgets, the scroll offset and the choices recorded by
 * onChanged. The pop-up is an entry of the global toast service, which therefore has to be emptied
 * after each test. Every step that changes the screen needs a pump before anything is read.
 */
#include "norm/MenuList.h"
#include "base/TextForm.h"
#include "kit/host/OffscreenHost.h"
#include "kit/material/TextField.h"
#include "kit/popup/ToastService.h"
#include "kit/scroll/ScrollView.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Text.h"
#include "norm/Pinyin.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;
using namespace kit;

namespace {

// An item is found when the query is part of its text, of its pinyin initials or of its full
// pinyin. For 全部门店 those are qbmd and quan bu men dian, so bmd and men dian match, while mendian
// fails for lack of the space.
TEST(MenuListSearch, FindsBySubstringInitialsAndFullPinyin) {
    const struct {
        QString text;
        QString item;
        bool found;
    } cases[] = {
        {u"门店"_s, u"全部门店"_s, true},                                           // substring
        {u"qbmd"_s, u"全部门店"_s, true},                                           // initials
        {u"bmd"_s, u"全部门店"_s, true},                                            // part of the initials
        {u"men dian"_s, u"全部门店"_s, true},                                       // full pinyin, syllables apart
        {u"quan bu"_s, u"全部门店"_s, true},  {u"mendian"_s, u"全部门店"_s, false}, // syllables are separated
        {u"QBMD"_s, u"全部门店"_s, false},                                          // case-sensitive
        {u"cq"_s, u"重庆仓库"_s, true},       {u"mei ye"_s, u"每页10条"_s, true},   {u"my10t"_s, u"每页10条"_s, true},
        {u"10"_s, u"每页10条"_s, true},       {u"xyz"_s, u"全部门店"_s, false},
    };
    // The failure message prints both pinyin forms, which shows whether the conversion or the
    // matching went wrong.
    for (const auto& c : cases)
        EXPECT_EQ(MenuList::defaultFindWhere(c.text, c.item), c.found)
            << c.text.toStdString() << " in " << c.item.toStdString() << " (" << pinyinOf(c.item).full.toStdString()
            << " / " << pinyinOf(c.item).initials.toStdString() << ")";
    // Items that are not texts match by their text form.
    EXPECT_TRUE(MenuList::defaultFindWhere(u"2"_s, 20));
    EXPECT_FALSE(MenuList::defaultFindWhere(u"3"_s, 20));
}

TEST(MenuListSearch, PinyinFormsOfMixedText) {
    const PinyinForms forms = pinyinOf(u"A店铺12"_s);
    // Each Chinese character gives one letter, while Latin letters and digits pass through
    // unchanged with their case.
    EXPECT_EQ(forms.initials, u"Adp12"_s);
    // A run of other characters stays together as one word, so 12 is not split into 1 and 2.
    EXPECT_EQ(forms.full, u"A dian pu 12"_s);
}

class MenuListViewTest : public ::testing::Test {
protected:
    // The toast service outlives the host, so open pop-ups are closed, and their closing is played
    // to the end, while the host still exists.
    void TearDown() override {
        ToastService::instance().closeAll();
        host.pumpAndSettle();
    }
    // Shows a menu of 41 items: 门店0 to 门店39 and then 重庆仓库 at index 40. The value need not be one
    // of them; null means no choice.
    void show(base::Value value, bool enableFind = true) {
        std::vector<base::Value> items;
        for (int i = 0; i < 40; ++i)
            items.push_back(u"门店%1"_s.arg(i));
        items.push_back(u"重庆仓库"_s);
        host.setRoot(ToastService::instance().overlayBuilder(make<ColoredBox>(
            {.color = Colors::white,
             .child = make<Align>(
                 {.alignment = Alignment::topLeft(),
                  .child = make<Padding>(
                      {.padding = EdgeInsets::all(20),
                       .child = make<MenuList>({.key = valueKey(u"menu"_s),
                                                .value = std::move(value),
                                                .onChanged = [this](const base::Value& v) { chosen.push_back(v); },
                                                .builder =
                                                    [](BuildContext&, const base::Value& item) {
                                                        return make<Text>({.data = base::textForm(item)});
                                                    },
                                                .items = items,
                                                .enableFind = enableFind})})})})));
        host.pumpAndSettle();
    }
    // Taps the centre of the closed view, so a second call closes the pop-up again.
    void open() {
        host.tap(host.globalRect(valueKey(u"menu"_s)).center());
        host.pumpAndSettle();
    }
    std::vector<QString> texts() {
        std::vector<QString> out;
        for (Element* e : host.findElementsOfType<Text>())
            out.push_back(static_cast<const Text&>(e->widget()).props.data);
        return out;
    }
    bool shows(const QString& text) {
        const auto t = texts();
        return std::find(t.begin(), t.end(), text) != t.end();
    }
    // Compares whole texts, so asking for 门店2 does not hit 门店20. A text that is not shown fails
    // the test but still returns, with the zero offset.
    Offset centreOf(const QString& text) {
        for (Element* e : host.findElementsOfType<Text>())
            if (static_cast<const Text&>(e->widget()).props.data == text) {
                auto* box = static_cast<RenderBox*>(e->findRenderObject());
                return box->localToGlobal({box->size().width / 2, box->size().height / 2});
            }
        ADD_FAILURE() << "no " << text.toStdString();
        return {};
    }
    // Reads the offset of the first list found, or -1 when there is none, which no check can
    // mistake for the top.
    double listOffset() {
        for (Element* e : host.findElementsOfType<ListView>())
            return static_cast<const ListView&>(e->widget()).props.scroll.controller->offset();
        return -1;
    }

    OffscreenHost host{{400, 500}};
    std::vector<base::Value> chosen;
};

TEST_F(MenuListViewTest, NoChoiceShowsTheHintAndOpensAtTheTop) {
    show(base::Value());
    EXPECT_TRUE(shows(u"请选择"_s));
    open();
    EXPECT_TRUE(shows(u"门店0"_s));
    EXPECT_EQ(listOffset(), 0);
    host.image().save(QDir::temp().filePath(u"norm_menu_list.png"_s));
}

TEST_F(MenuListViewTest, TheCurrentChoiceStandsAtTheTop) {
    show(u"门店12"_s);
    open();
    // Item 12 stands at the top when the 12 rows before it are scrolled away: 12 × 33 = 396.
    EXPECT_EQ(listOffset(), 396);
}

TEST_F(MenuListViewTest, AChoiceIsReportedAndClosesThePopUp) {
    show(u"missing"_s);
    open();
    // A value that is not among the items opens the list at the top, as no value does.
    EXPECT_EQ(listOffset(), 0);
    host.tap(centreOf(u"门店2"_s));
    host.pumpAndSettle();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].toString(), u"门店2"_s);
    EXPECT_EQ(ToastService::instance().entryCount(), 0);
    // The test's onChanged only records the choice and does not rebuild with a new value, so the
    // closed view must have taken over the choice itself.
    EXPECT_TRUE(shows(u"门店2"_s));
}

TEST_F(MenuListViewTest, TappingTheClosedViewAgainClosesWithoutAChoice) {
    show(base::Value());
    open();
    ASSERT_EQ(ToastService::instance().entryCount(), 1);
    // The second tap must remove the entry without calling onChanged.
    open();
    EXPECT_EQ(ToastService::instance().entryCount(), 0);
    EXPECT_TRUE(chosen.empty());
}

TEST_F(MenuListViewTest, SearchFiltersByPinyinAndClearShowsAllAgain) {
    show(base::Value());
    open();
    // No tap on the search field comes first: the keys reach it because it has the focus once the
    // pop-up is open. Each key carries only its text, with key code 0.
    for (QChar c : u"cq"_s)
        host.sendKey(0, QString(c));
    host.pump();
    EXPECT_TRUE(shows(u"重庆仓库"_s));
    EXPECT_FALSE(shows(u"门店0"_s));
    host.image().save(QDir::temp().filePath(u"norm_menu_search.png"_s));
    // The query grows to cqx, which matches nothing, so even the last hit disappears.
    for (QChar c : u"x"_s)
        host.sendKey(0, QString(c));
    host.pump();
    EXPECT_FALSE(shows(u"重庆仓库"_s));
    // The clear button sits at the search field's end.
    const Rect field = host.globalRect(valueKey(u"menu"_s));
    (void)field;
    Element* input = host.findElementsOfType<TextField>().front();
    auto* box = static_cast<RenderBox*>(input->findRenderObject());
    // Aims 12 pixels inside the field's right edge, at half its height.
    host.tap(box->localToGlobal({box->size().width - 12, box->size().height / 2}));
    host.pump();
    EXPECT_TRUE(shows(u"门店0"_s));
}

TEST_F(MenuListViewTest, WithoutFindTheListTakesTheWholeHeight) {
    show(base::Value(), false);
    open();
    EXPECT_TRUE(host.findElementsOfType<TextField>().empty());
    Element* list = host.findElementsOfType<ListView>().front();
    // With no search field above it, the list must fill the pop-up, 329 pixels high here.
    EXPECT_DOUBLE_EQ(static_cast<RenderBox*>(list->findRenderObject())->size().height, 330 - 1);
}

} // namespace
