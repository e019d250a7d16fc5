// The report search panel as a user meets it: sections that collapse, chips, text and number boxes and the
// date-range selector, each writing into its field's map, and a screenshot of every kind of field.
#include "ComponentScriptStub.h"
#include "base/Json.h"
#include "base/TextForm.h"
#include "component/middleWidget/DataTableSearchM.h"
#include "component/middleWidget/DateTimeSelectM.h"
#include "component/middleWidget/SearchFields.h"
#include "component/staticConst/Icons.h"
#include "component/widget/DataTableSearchT.h"
#include "kit/material/Theme.h"
#include "kit/navigation/Navigator.h"
#include "kit/navigation/Routes.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/EditableText.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Text.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"

#include <QtCore/QDir>

using namespace Qt::Literals::StringLiterals;
using base::Value;
using component_test::AppScene;

namespace {

// Tests address the fields by their place in this list, counting from 0: day 0, shop 1, pay 2,
// member 3, hidden 4, amount 5. Type 9 lies outside the known kinds, so that field takes up an
// index but gets no section. Inserting a field in the middle would shift the indexes the tests
// use.
const char* const kFields = R"([
  {"statement_search_type_id":1,"statement_search_name":"日期","statement_header_value":"day",
   "statement_header_default":["2024-01-01","2024-01-31"]},
  {"statement_search_type_id":2,"statement_search_name":"门店","statement_header_value":"shop",
   "statement_search_data":["一店","二店"]},
  {"statement_search_type_id":3,"statement_search_name":"支付方式","statement_header_value":"pay",
   "statement_search_data":["现金","微信","支付宝"]},
  {"statement_search_type_id":4,"statement_search_name":"会员","statement_header_value":"member"},
  {"statement_search_type_id":9,"statement_search_name":"隐藏","statement_header_value":"hidden"},
  {"statement_search_type_id":6,"statement_search_name":"金额","statement_header_value":"amount",
   "initData":{"amount_start":"10"}}])";

// The id 3 and the alias search are relied on elsewhere: PanelScene finds the panel by the id, and
// the name of the refresh function that the tests define contains the alias. The fields are pasted
// in as they stand and must be valid JSON.
QString panelDoc(const char* fields = kFields) {
    return uR"({"componentType":"DataTableSearchT","componentId":3,"componentAlias":"search","listData":)"_s +
           QString::fromUtf8(fields) + u"}"_s;
}

// The box is mapped to root coordinates, which is what the host's tap is given. A null element, or
// one without a render box, yields an empty rectangle at the origin.
kit::Rect searchBoxRect(kit::Element* e) {
    auto* box = e ? dynamic_cast<kit::RenderBox*>(e->findRenderObject()) : nullptr;
    return box ? box->getTransformTo(nullptr).transformRect(kit::Rect::fromOffsetSize({}, box->size())) : kit::Rect{};
}

QStringList shownTexts(kit::OffscreenHost& host) {
    QStringList out;
    for (kit::Element* e : host.findElementsOfType<kit::Text>())
        out << static_cast<const kit::Text&>(e->widget()).props.data;
    return out;
}

// Tests either call show to mount the panel or set a root of their own when they need a navigator
// or a background around it.
struct PanelScene {
    explicit PanelScene(const QString& doc = panelDoc(), kit::Size size = {420, 900})
        : scene(doc, size) {}
    void show() { scene.show(); }
    // The cast is unchecked, so a document passed to PanelScene must hold a DataTableSearchT with
    // id 3.
    DataTableSearchT& panel() { return static_cast<DataTableSearchT&>(*scene.byId(3)); }
    Value field(std::int64_t i) { return panel().listData.at(i); }
    Value init(std::int64_t i) { return field(i).get(u"initData"); }
    // Among equal texts nth picks one, 0 being the first: it is counted down on a match alone,
    // since && skips the decrement for other texts. The tree is settled before returning, so
    // callers can read the new state at once.
    void tapText(const QString& text, int nth = 0) {
        for (kit::Element* e : scene.host.findElementsOfType<kit::Text>())
            if (static_cast<const kit::Text&>(e->widget()).props.data == text && nth-- == 0) {
                scene.host.tap(searchBoxRect(e).center());
                scene.host.pumpAndSettle();
                return;
            }
        ADD_FAILURE() << text.toStdString() << " is not shown";
    }
    // The boxes are collected anew on each call, because a rebuild can replace elements. With
    // kFields, box 0 is the member text and boxes 1 and 2 are the two amount bounds.
    std::vector<kit::Element*> boxes() { return scene.host.findElementsOfType<kit::EditableText>(); }
    QString boxText(std::size_t i) {
        return static_cast<const kit::EditableText&>(boxes().at(i)->widget()).props.controller->text();
    }
    // The tap focuses the box, and a pump follows before the keys arrive. Each UTF-16 unit is sent
    // as the text of its own key event, so the text should consist of characters that fit in one
    // QChar.
    void type(std::size_t box, const QString& text) {
        scene.host.tap(searchBoxRect(boxes().at(box)).center());
        scene.host.pump();
        for (const QChar ch : text)
            scene.host.sendKey(0, QString(ch));
        scene.host.pumpAndSettle();
    }
    // The icons of one glyph name, in tree order.
    std::vector<kit::Element*> icons(const char* name) {
        std::vector<kit::Element*> out;
        const auto wanted = iconDataFromJson(Value(QString::fromLatin1(name)));
        for (kit::Element* e : scene.host.findElementsOfType<kit::Icon>())
            if (static_cast<const kit::Icon&>(e->widget()).props.icon == wanted) out.push_back(e);
        return out;
    }
    // A failed assertion here leaves this helper, not the calling test, which goes on without the
    // tap.
    void tapIcon(const char* name, std::size_t nth) {
        const auto found = icons(name);
        ASSERT_GT(found.size(), nth) << name;
        scene.host.tap(searchBoxRect(found[nth]).center());
        scene.host.pumpAndSettle();
    }

    AppScene scene;
};

TEST(DataTableSearchView, OneSectionPerKnownFieldWithItsTitle) {
    PanelScene s;
    s.show();
    const QStringList texts = shownTexts(s.scene.host);
    for (const QString& title : {u"日期"_s, u"门店"_s, u"支付方式"_s, u"会员"_s, u"金额"_s})
        EXPECT_TRUE(texts.contains(title)) << title.toStdString();
    EXPECT_FALSE(texts.contains(u"隐藏"_s));
    // Each expanded section shows one up arrow: five of the six fields are of a known kind, and
    // their sections are open at the start.
    EXPECT_EQ(s.icons("keyboard_arrow_up").size(), 5u);
    // Building the time-range field stores its default bounds; the single choice's default stays unwritten.
    EXPECT_EQ(search_fields::dateTimeOf(s.init(0).get(u"day_start")), QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    EXPECT_EQ(search_fields::dateTimeOf(s.init(0).get(u"day_end")), QDateTime(QDate(2024, 1, 31), QTime(0, 0)));
    // Drawing shows the first option as chosen without storing it. The store happens in
    // searchCondition, which this test has not called.
    EXPECT_TRUE(s.init(1).isNull());
    EXPECT_TRUE(texts.contains(u"全选"_s));
}

TEST(DataTableSearchView, SectionTitlesStartWhereTheirBoxesStart) {
    PanelScene s;
    s.show();
    const auto titleLeft = [&](const QString& title) {
        for (kit::Element* e : s.scene.host.findElementsOfType<kit::Text>())
            if (static_cast<const kit::Text&>(e->widget()).props.data == title) return searchBoxRect(e).left;
        ADD_FAILURE() << title.toStdString() << " is not shown";
        // A left edge of -1 matches no expected value, so a missing title fails the comparison
        // too.
        return -1.0;
    };
    const double boxLeft = searchBoxRect(s.boxes().at(0)).left;
    for (const QString& title : {u"日期"_s, u"门店"_s, u"会员"_s, u"金额"_s})
        EXPECT_DOUBLE_EQ(titleLeft(title), 8) << title.toStdString();
    EXPECT_GE(boxLeft, 8) << "the text box of the member field, inside its margin of 8";
}

TEST(DataTableSearchView, ChipsWriteTheSelection) {
    PanelScene s;
    s.show();
    struct Step {
        const char* tap;
        int nth;
        std::int64_t field;
        const char* initData;
    };
    // The steps run on one panel, each from the selection the last one left. Taking out the
    // default leaves an empty list, not null, so the first option does not come back. For the
    // payments, 全选 fills [微信] up to all three in option order, and a second tap, with all of them
    // chosen, empties the list.
    const Step steps[] = {
        {"一店", 0, 1, "[]"},     // the shown default, taken out
        {"二店", 0, 1, "[二店]"}, // becomes the only one
        {"一店", 0, 1, "[一店]"}, {"微信", 0, 2, "[微信]"},     {"全选", 0, 2, "[现金, 微信, 支付宝]"},
        {"全选", 0, 2, "[]"},     {"支付宝", 0, 2, "[支付宝]"},
    };
    for (const Step& step : steps) {
        s.tapText(QString::fromUtf8(step.tap), step.nth);
        EXPECT_EQ(base::textForm(s.init(step.field)), QString::fromUtf8(step.initData)) << step.tap;
    }
    EXPECT_EQ(base::jsonEncode(DataTableSearchT::searchCondition(s.panel().listData).get(u"pay")), uR"(["支付宝"])"_s);
}

TEST(DataTableSearchView, TheKeyboardReachesAndPressesTheChips) {
    PanelScene s;
    s.show();
    const auto at = [&s](const QString& text) {
        for (kit::Element* e : s.scene.host.findElementsOfType<kit::Text>())
            if (static_cast<const kit::Text&>(e->widget()).props.data == text) return searchBoxRect(e).center();
        return kit::Offset{-1, -1};
    };
    // A chip is located by the centre of its label. Space is tried on a single option and Return
    // on select-all, and the stored selections must match what a tap would give.
    ASSERT_TRUE(component_test::tabTo(s.scene.host, at(u"二店"_s), 40));
    s.scene.host.sendKey(Qt::Key_Space);
    s.scene.host.pumpAndSettle();
    EXPECT_EQ(base::textForm(s.init(1)), u"[二店]"_s);
    ASSERT_TRUE(component_test::tabTo(s.scene.host, at(u"全选"_s), 40));
    s.scene.host.sendKey(Qt::Key_Return);
    s.scene.host.pumpAndSettle();
    EXPECT_EQ(base::textForm(s.init(2)), u"[现金, 微信, 支付宝]"_s);
}

TEST(DataTableSearchView, TextAndNumberBoxesWriteTheirTexts) {
    PanelScene s;
    s.show();
    ASSERT_EQ(s.boxes().size(), 3u);
    // The number range shows the bound it already holds, which is the bound it reports: no filter is hidden.
    EXPECT_EQ(s.boxText(1), u"10"_s);
    EXPECT_EQ(s.boxText(2), QString());
    EXPECT_EQ(base::jsonEncode(DataTableSearchT::searchCondition(s.panel().listData).get(u"amount_start")),
              uR"("10")"_s);
    s.type(0, u"王五"_s);
    EXPECT_EQ(base::textForm(s.init(3)), u"王五"_s);
    s.type(2, u"-3.5"_s);
    // A text field stores the text itself in initData, whereas a number range stores a map with
    // one key per bound. Typing the end must leave amount_start at 10.
    EXPECT_EQ(base::jsonEncode(s.init(5)), uR"({"amount_start":"10","amount_end":"-3.5"})"_s);
    // The clear button of the text box empties it, and the empty text is still reported.
    s.tapIcon("clear", 0);
    EXPECT_EQ(s.boxText(0), QString());
    EXPECT_EQ(base::jsonEncode(DataTableSearchT::searchCondition(s.panel().listData).get(u"member")), uR"("")"_s);
}

TEST(DataTableSearchView, AQuickRangeStoresBothBoundsAndRefreshes) {
    PanelScene s;
    // The function is defined before the panel is shown, and its calls count the refreshes. Its
    // name carries the panel's alias.
    auto* refresh = s.scene.lib->define(u"__search_searchReflesh"_s);
    s.show();
    s.tapText(u"昨天"_s);
    // "Yesterday" by the clock the views run on.
    const auto range = DateTimeSelectM::optionRange(u"昨天"_s);
    ASSERT_TRUE(range);
    const QDate yesterday = range->first.date();
    EXPECT_EQ(search_fields::dateTimeOf(s.init(0).get(u"day_start")), range->first);
    EXPECT_EQ(search_fields::dateTimeOf(s.init(0).get(u"day_end")), range->second);
    EXPECT_EQ(range->second.date(), yesterday);
    // The tap sets two bounds but must refresh once, not once per bound.
    EXPECT_EQ(refresh->calls.size(), 1u);
    EXPECT_EQ(base::textForm(DataTableSearchT::searchCondition(s.panel().listData).get(u"day_start")),
              yesterday.toString(u"yyyy-MM-dd"_s) + u" 00:00:00"_s);
}

TEST(DataTableSearchView, ClosingThePickerKeepsTheBoundsDayAndRefreshes) {
    // Both bounds start inside their day, at 15:20 and 08:00, so that a move to the edge of the
    // day can be seen.
    PanelScene s(
        panelDoc(R"([{"statement_search_type_id":1,"statement_search_name":"日期","statement_header_value":"day",
        "initData":{"day_start":"2024-02-03T15:20:00","day_end":"2024-02-09T08:00:00"}}])"),
        {500, 800});
    auto* refresh = s.scene.lib->define(u"__search_searchReflesh"_s);
    // The route builder captures this reference by value, which keeps the component alive for as
    // long as the navigator can build the page.
    ComponentRef root = s.scene.root;
    // The picker opens as a route, so the panel needs a navigator above it. The key lets the test
    // count the open routes.
    const auto navigator = kit::GlobalKey<kit::NavigatorState>::create();
    s.scene.host.setRoot(kit::make<kit::Theme>(
        {.data = kit::ThemeData::light(),
         .child = kit::make<kit::Navigator>(
             {.key = navigator, .onGenerateRoute = [root](const kit::RouteSettings& settings) {
                  return kit::makePageRoute({.settings = settings,
                                             .builder = [root](kit::BuildContext&) { return root->builder(); },
                                             .transition = kit::PageTransition::none});
              }})}));
    s.scene.host.pumpAndSettle();
    struct Step {
        const char* button;
        const char* start;
        const char* end;
    };
    // Closing the start picker moves the start from 15:20:00 to 00:00:00 and leaves the end at
    // 08:00:00. Closing the end picker then moves the end to 23:59:59. The second row still has
    // the start of the first, because both act on one panel.
    const Step steps[] = {
        {"2024-02-03", "2024-02-03 00:00:00", "2024-02-09 08:00:00"},
        {"2024-02-09", "2024-02-03 00:00:00", "2024-02-09 23:59:59"},
    };
    std::size_t calls = 0;
    for (const Step& step : steps) {
        s.tapText(QString::fromUtf8(step.button));
        ASSERT_EQ(navigator->currentState()->routes().size(), 2u) << "the picker is open";
        // The barrier closes the picker without a choice.
        s.scene.host.tap({4, 4});
        s.scene.host.pumpAndSettle();
        const Value condition = DataTableSearchT::searchCondition(s.panel().listData);
        EXPECT_EQ(base::textForm(condition.get(u"day_start")), QString::fromUtf8(step.start)) << step.button;
        EXPECT_EQ(base::textForm(condition.get(u"day_end")), QString::fromUtf8(step.end)) << step.button;
        // Closing without a choice still counts as a change: each round adds exactly one refresh.
        EXPECT_EQ(refresh->calls.size(), ++calls) << step.button;
    }
}

// The collapsed state belongs to the place of a section, while the text of a box belongs to its
// field. Typing into the first box and collapsing the second section sets up both before the list
// is replaced.
TEST(DataTableSearchView, SectionsKeepTheirPlaceAndBoxesTheirField) {
    PanelScene s(
        panelDoc(R"([{"statement_search_type_id":4,"statement_search_name":"会员","statement_header_value":"member"},
        {"statement_search_type_id":4,"statement_search_name":"单号","statement_header_value":"no"}])"));
    s.show();
    s.type(0, u"甲"_s);
    s.tapIcon("keyboard_arrow_up", 1);
    EXPECT_EQ(s.boxes().size(), 1u);
    EXPECT_EQ(s.icons("keyboard_arrow_down").size(), 1u);

    // New fields: the second place stays collapsed; the first place holds another field, whose box shows that
    // field's own text rather than what was typed into the box before.
    s.panel().setValue(
        u"listData"_s,
        base::jsonDecode(QByteArrayView(
            R"([{"statement_search_type_id":4,"statement_search_name":"手机","statement_header_value":"phone","initData":"138"},
            {"statement_search_type_id":4,"statement_search_name":"单号","statement_header_value":"no"}])")));
    s.scene.host.pumpAndSettle();
    EXPECT_EQ(s.icons("keyboard_arrow_down").size(), 1u);
    ASSERT_EQ(s.boxes().size(), 1u);
    EXPECT_EQ(s.boxText(0), u"138"_s);
    // Opening the section again brings its box back, which shows that the collapsed state alone
    // had hidden it.
    s.tapIcon("keyboard_arrow_down", 0);
    ASSERT_EQ(s.boxes().size(), 2u);
}

TEST(DataTableSearchView, Screenshot) {
    PanelScene s(panelDoc(), {420, 640});
    // The white box gives the image a fixed background, and the top-left alignment lets the panel
    // keep its own size inside the window.
    s.scene.host.setRoot(kit::make<kit::Theme>(
        {.data = kit::ThemeData::light(),
         .child = kit::make<kit::ColoredBox>({.color = kit::Color(0xFFFFFFFF),
                                              .child = kit::make<kit::Align>({.alignment = kit::Alignment::topLeft(),
                                                                              .child = s.scene.root->builder()})})}));
    s.scene.host.pumpAndSettle();
    testsupport::expectMatchesReference(s.scene.host.image(),
                                        QDir(testsupport::testsDir()).filePath(u"component/report_search.png"_s));
}

} // namespace
