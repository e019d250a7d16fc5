// The item rows, the card and the card group as a user meets them: shown in an application whose script functions
// record their calls, touched through the offscreen host.
#include "ComponentScriptStub.h"

#include "component/middleWidget/card/item/WItem.h"
#include "component/middleWidget/card/item/WItemActionButton.h"
#include "component/middleWidget/card/item/WItemLabelText.h"
#include "component/middleWidget/card/item/WItemTextField.h"
#include "component/widget/WItemTextFieldT.h"
#include "engine/ComponentTypeTable.h"
#include "engine/EditingEnvironmentType.h"
#include "kit/focus/Focus.h"
#include "kit/material/InkWell.h"
#include "kit/material/Material.h"
#include "kit/material/TextField.h"
#include "kit/material/Toggles.h"
#include "kit/material/Tooltip.h"
#include "kit/navigation/Localizations.h"
#include "kit/rendering/RenderObject.h"
#include "kit/text/TextEditing.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/MouseRegion.h"
#include "kit/widgets/Text.h"
#include "support/ShownTexts.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;
using component_test::AppScene;
using component_test::RecordingFunction;

namespace {

// Empty strings are kept, so an expected list has to name u"" wherever a text without characters
// is on screen.
QStringList cardTextsShown(const kit::OffscreenHost& host) {
    QStringList out;
    for (const auto& t : testsupport::shownTexts(host))
        out << t.data;
    return out;
}

// Matches the whole string exactly and returns the first hit, or null when nothing on screen
// carries it. The pointer leads into a widget of the current tree, so read it before pumping
// again: a rebuild may replace that widget.
const kit::Text* shownText(const kit::OffscreenHost& host, const QString& data) {
    for (kit::Element* e : host.findElementsOfType<kit::Text>())
        if (const auto& t = static_cast<const kit::Text&>(e->widget()); t.props.data == data) return &t;
    return nullptr;
}

// The colour of each row's bottom line, top row first.
std::vector<kit::Color> bottomLines(const kit::OffscreenHost& host) {
    // One entry for each container whose box decoration has a border. A fully transparent line
    // still counts, which lets the closed card group be told apart from a row with no line at all.
    std::vector<kit::Color> out;
    for (kit::Element* e : host.findElementsOfType<kit::Container>()) {
        const auto& decoration = static_cast<const kit::Container&>(e->widget()).props.decoration;
        // Both checks are needed before the border is read: the decoration is optional, and it may
        // hold something other than a BoxDecoration.
        if (!decoration) continue;
        if (const auto* box = std::get_if<kit::BoxDecoration>(&*decoration); box && box->border)
            out.push_back(box->border->bottom.color);
    }
    return out;
}

// Call this after a tap, a key or a setValue and before looking at the result. The clock's pending
// work runs first so that whatever it changes is already in the frames that pumpAndSettle builds.
void settleCard(AppScene& s) {
    s.host.clock().runPending();
    s.host.pumpAndSettle();
}

// A child of known size makes the expected geometry plain arithmetic, and its id is what s.rect()
// and s.centre() are asked for later.
QString sized(int id, double width, double height) {
    return uR"({"componentType":"SizedBoxT","componentId":%1,"width":%2,"height":%3})"_s.arg(id).arg(width).arg(height);
}

} // namespace

TEST(ItemRowView, StartGapAndHeightFollowIndentAndItemHeight) {
    // The gap is the larger of 2 and the indent: 1.5 gives 2, 10 gives 10, and null counts as not
    // set. Without itemHeight a 20 high key gives a row of 49 and a 100 high key one of 101, so
    // the row grows with its content. An itemHeight of 30 is exact and holds even against the 100
    // high key.
    struct Case {
        QString extra;
        double keyHeight;
        double gap;
        double height;
    } cases[] = {
        {u""_s, 20, 2, 49},
        {uR"(,"indent":1.5)"_s, 20, 2, 49},
        {uR"(,"indent":2.0)"_s, 20, 2, 49},
        {uR"(,"indent":10.0)"_s, 20, 10, 49},
        {uR"(,"indent":null)"_s, 20, 2, 49},
        {u""_s, 100, 2, 101},
        {uR"(,"itemHeight":30.0)"_s, 20, 2, 30},
        {uR"(,"itemHeight":30.0)"_s, 100, 2, 30},
    };
    for (const Case& c : cases) {
        // The extra properties follow the closed childKey object and bring their own leading
        // comma, so an empty string still leaves valid JSON.
        AppScene s(uR"({"componentType":"WItemT","componentId":10,"childKey":)"_s + sized(11, 40, c.keyHeight) +
                   c.extra + u"}"_s);
        s.show();
        const std::string what = (c.extra + u" key "_s + QString::number(c.keyHeight)).toStdString();
        EXPECT_DOUBLE_EQ(s.rect(11).left - s.rect(10).left, c.gap) << what;
        EXPECT_DOUBLE_EQ(s.rect(10).height(), c.height) << what;
        // A key taller than its row must not be reported as an error either, as in the last case
        // with 100 inside 30.
        EXPECT_TRUE(s.host.errors().empty()) << what;
    }
}

TEST(ItemRowView, BottomLineTakesTheErrorColourForAnyPositiveMark) {
    const kit::ThemeData theme = kit::ThemeData::light();
    // The same colour as 4278255360 in the documents below, which is 0xFF00FF00 written in
    // decimal.
    const kit::Color green(0xFF00FF00);
    // Three levels of precedence: a mark above zero gives the theme's error colour even when
    // borderColor is set, otherwise borderColor counts, and without that the divider colour. Zero,
    // a negative width and null are no mark.
    struct Case {
        QString extra;
        kit::Color line;
    } cases[] = {
        {uR"("errorBorderWidth":0.5,"borderColor":4278255360)"_s, theme.errorColor},
        {uR"("errorBorderWidth":2.0,"borderColor":4278255360)"_s, theme.errorColor},
        {uR"("errorBorderWidth":0.0,"borderColor":4278255360)"_s, green},
        {uR"("errorBorderWidth":-1.0,"borderColor":4278255360)"_s, green},
        {uR"("errorBorderWidth":0.0)"_s, theme.dividerColor},
        {uR"("errorBorderWidth":null)"_s, theme.dividerColor},
    };
    for (const Case& c : cases) {
        AppScene s(uR"({"componentType":"WItemT","componentId":10,)"_s + c.extra + u"}"_s);
        s.show();
        const auto lines = bottomLines(s.host);
        // Fatal, because the next line indexes the vector and an empty one must not be read.
        ASSERT_EQ(lines.size(), 1u) << c.extra.toStdString();
        EXPECT_EQ(lines[0], c.line) << c.extra.toStdString();
    }
}

TEST(ItemRowView, TapsNeedABoundFunctionAndReachItAnywhereOnTheRow) {
    // The ripple needs both a bound function and inkWell true, while the click cursor follows the
    // function alone. With inkWell null the row behaves as with false.
    struct Case {
        QString inkWell;
        bool bound;
        bool ripple;
        bool clickCursor;
    } cases[] = {
        {u"true"_s, true, true, true},    {u"false"_s, true, false, true},  {u"null"_s, true, false, true},
        {u"true"_s, false, false, false}, {u"null"_s, false, false, false},
    };
    for (const Case& c : cases) {
        AppScene s(uR"({"componentType":"WItemT","componentId":10,"componentAlias":"row","inkWell":)"_s + c.inkWell +
                   uR"(,"childKey":)"_s + sized(11, 40, 20) + uR"(,"childValue":)"_s + sized(12, 40, 20) + u"}"_s);
        // The script function's name is two underscores, the alias, an underscore and the event,
        // here "row" and onTap. It is defined before the scene is shown because the ripple and the
        // cursor already depend on it when the row is built.
        auto* onTap = c.bound ? s.lib->define(u"__row_onTap"_s) : nullptr;
        s.show();
        const std::string what = (c.inkWell + (c.bound ? u" bound"_s : u" unbound"_s)).toStdString();
        EXPECT_EQ(!s.host.findElementsOfType<kit::InkWell>().empty(), c.ripple) << what;
        // One region with the pointing hand is enough, so the result is gathered over all mouse
        // regions of the tree.
        bool click = false;
        for (kit::Element* e : s.host.findElementsOfType<kit::MouseRegion>())
            click |= static_cast<const kit::MouseRegion&>(e->widget()).props.cursor ==
                     kit::MouseCursor::system(Qt::PointingHandCursor);
        EXPECT_EQ(click, c.clickCursor) << what;
        // Between the key and the value lies only empty row.
        s.host.tap({(s.rect(11).right + s.rect(12).left) / 2, s.centre(11).dy});
        settleCard(s);
        // The unbound rows get the same tap, but they have no recording to look at.
        if (onTap) {
            ASSERT_EQ(onTap->calls.size(), 1u) << what;
        }
    }
}

TEST(ItemRowView, HelpIconOnlyForANonEmptyTooltipAndTranslatedOnlyByTheKeyValueRow) {
    // Null and the empty string give no icon. WItemT passes its tooltip on untouched although the
    // table could translate it, whereas the key-value row and the text row show "Help" for the
    // same word.
    struct Case {
        QString doc;
        std::optional<QString> message;
    } cases[] = {
        {uR"({"componentType":"WItemT","componentId":10,"tooltip":null})"_s, std::nullopt},
        {uR"({"componentType":"WItemT","componentId":10,"tooltip":""})"_s, std::nullopt},
        {uR"({"componentType":"WItemT","componentId":10,"tooltip":"帮助"})"_s, u"帮助"_s},
        {uR"({"componentType":"WItemKeyValueT","componentId":10,"title":"门店","tooltip":"帮助"})"_s, u"Help"_s},
        {uR"({"componentType":"WItemTextT","componentId":10,"text":"帮助","tooltip":"帮助"})"_s, u"Help"_s},
    };
    const kit::TranslationTable table = {{u"en_US"_s, {{u"帮助"_s, u"Help"_s}, {u"门店"_s, u"Store"_s}}}};
    for (const Case& c : cases) {
        AppScene s(c.doc);
        // The root is mounted by hand instead of through s.show(), so that the locale and the
        // translation table lie above the component's builder, where it can look them up.
        s.host.setRoot(kit::make<kit::Localizations>(
            {.locale = kit::Locale::parse(u"en_US"_s),
             .delegates = {kit::KitLocalizations::delegate(), kit::Translations::delegate(table)},
             .child = kit::make<kit::Theme>({.data = kit::ThemeData::light(), .child = s.root->builder()})}));
        s.host.pumpAndSettle();
        const auto tips = s.host.findElementsOfType<kit::Tooltip>();
        // The count is settled before tips[0] is read. It also proves the absence of the icon in
        // the cases without a message.
        ASSERT_EQ(tips.size(), c.message ? 1u : 0u) << c.doc.toStdString();
        if (c.message) {
            EXPECT_EQ(static_cast<const kit::Tooltip&>(tips[0]->widget()).props.message, *c.message);
        }
    }
}

TEST(ItemRowView, TitlesAreTranslatedButTheTextItemsValueIsNot) {
    // The text item has the same word as title and as value, so a translation applied to the wrong
    // one of them would show up in the list below.
    AppScene s(uR"({"componentType":"ColumnT","componentId":3,"children":[
        {"componentType":"WItemKeyValueT","componentId":4,"title":"门店","remark":""},
        {"componentType":"WItemTextT","componentId":5,"title":"门店","text":"门店"}]})"_s);
    const kit::TranslationTable table = {{u"en_US"_s, {{u"门店"_s, u"Store"_s}}}};
    s.host.setRoot(kit::make<kit::Localizations>(
        {.locale = kit::Locale::parse(u"en_US"_s),
         .delegates = {kit::KitLocalizations::delegate(), kit::Translations::delegate(table)},
         .child = kit::make<kit::Theme>({.data = kit::ThemeData::light(), .child = s.root->builder()})}));
    s.host.pumpAndSettle();
    // In order: the title of the first row, then the title and the value of the second. The empty
    // remark adds no entry.
    EXPECT_EQ(cardTextsShown(s.host), (QStringList{u"Store"_s, u"Store"_s, u"门店"_s}));
}

TEST(ItemRowView, TitleStylesAndTheRemarkLine) {
    const kit::TextTheme styles = kit::ThemeData::light().textTheme;
    // "nomal" leaves the default size and weight, while the two larger styles take their size from
    // the text theme and are bold.
    struct Case {
        QString type;
        double size;
        bool bold;
    } cases[] = {
        {u"nomal"_s, kit::TextStyle{}.effectiveFontSize(), false},
        {u"subtitle"_s, styles.titleMedium.effectiveFontSize(), true},
        {u"head"_s, styles.titleLarge.effectiveFontSize(), true},
    };
    for (const Case& c : cases) {
        AppScene s(
            uR"({"componentType":"WItemKeyValueT","componentId":10,"title":"标题","remark":"备注","titleShowType":")"_s +
            c.type + u"\"}"_s);
        s.show();
        const kit::Text* title = shownText(s.host, u"标题"_s);
        ASSERT_TRUE(title) << c.type.toStdString();
        // A title without a style of its own is measured as a default TextStyle, which is also
        // where the expected size for "nomal" comes from.
        const kit::TextStyle style = title->props.style.value_or(kit::TextStyle{});
        EXPECT_DOUBLE_EQ(style.effectiveFontSize(), c.size) << c.type.toStdString();
        EXPECT_EQ(style.fontWeight == kit::FontWeight::w700(), c.bold) << c.type.toStdString();
        const kit::Text* remark = shownText(s.host, u"备注"_s);
        // The remark must carry an explicit style, since the size is read through the optional on
        // the next line.
        ASSERT_TRUE(remark && remark->props.style);
        EXPECT_EQ(remark->props.style->fontSize, 10.0);
    }
    AppScene plain(uR"({"componentType":"WItemKeyValueT","componentId":10,"title":"标题","remark":""})"_s);
    plain.show();
    EXPECT_EQ(cardTextsShown(plain.host), QStringList{u"标题"_s}) << "an empty remark shows no second line";
}

TEST(TextItemView, HintWhileEmptyAndTheRequiredMarkFollowTheText) {
    const kit::ThemeData theme = kit::ThemeData::light();
    // The hint shows in the bodySmall style while the text is empty, and textColor and textSize do
    // not touch it. With validate true the text alone decides the mark: "A" clears it even though
    // errorBorderWidth is 1. With validate false that width marks the row again. Markup such as
    // <b> is shown as plain characters.
    struct Case {
        QString props;
        QString shown;
        bool hintStyle;
        bool error;
    } cases[] = {
        {uR"("text":"","hintText":"请选择")"_s, u"请选择"_s, true, false},
        {uR"("text":"A","hintText":"请选择")"_s, u"A"_s, false, false},
        {uR"("text":"","validate":true)"_s, u""_s, true, true},
        {uR"("text":"A","validate":true,"errorBorderWidth":1.0)"_s, u"A"_s, false, false},
        {uR"("text":"A","validate":false,"errorBorderWidth":1.0)"_s, u"A"_s, false, true},
        {uR"("text":"<b>A</b>")"_s, u"<b>A</b>"_s, false, false},
        {uR"("text":"","hintText":"空","textColor":4294901760,"textSize":30.0)"_s, u"空"_s, true, false},
    };
    for (const Case& c : cases) {
        AppScene s(uR"({"componentType":"WItemTextT","componentId":10,"title":"标题",)"_s + c.props + u"}"_s);
        s.show();
        const std::string what = c.props.toStdString();
        // The title differs from each expected value, so the match is the value's own text. This
        // matters in the third case, which looks for an empty string because neither text nor hint
        // is given.
        const kit::Text* value = shownText(s.host, c.shown);
        ASSERT_TRUE(value) << what;
        // The whole style is compared, so a hint that took over textColor or textSize would no
        // longer be equal.
        EXPECT_EQ(value->props.style == theme.textTheme.bodySmall, c.hintStyle) << what;
        const auto lines = bottomLines(s.host);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0] == theme.errorColor, c.error) << what;
    }
}

TEST(TextItemView, AScriptsTextReplacesTheHintAndClearsTheMark) {
    AppScene s(
        uR"({"componentType":"WItemTextT","componentId":10,"title":"标题","text":"","hintText":"请选择","validate":true})"_s);
    s.show();
    // The starting state is checked first. Without it, the divider colour at the end would not
    // show that the new text removed the mark.
    EXPECT_EQ(bottomLines(s.host).at(0), kit::ThemeData::light().errorColor);
    // The value is changed from outside after the first build, as a script does it, so the
    // component itself has to bring about the rebuild that settleCard pumps.
    s.root->setValue(u"text"_s, Value(u"门店一"_s));
    settleCard(s);
    EXPECT_TRUE(shownText(s.host, u"门店一"_s));
    EXPECT_FALSE(shownText(s.host, u"请选择"_s));
    EXPECT_EQ(bottomLines(s.host).at(0), kit::ThemeData::light().dividerColor);
}

TEST(CardView, SpacingsFromThePaletteAndFromADocument) {
    // A card straight from the type table has 8 of padding, while an explicit null in a document
    // means none. In the last case the child starts 4 + 10 = 14 from the card's left edge.
    struct Case {
        QString props;
        double inset;
        double outset;
    } cases[] = {
        {u""_s, 8, 0},
        {uR"(,"padding":null)"_s, 0, 0},
        {uR"(,"padding":{"top":4,"right":4,"bottom":4,"left":4},"margin":{"top":10,"right":0,"bottom":0,"left":10})"_s,
         4, 10},
    };
    // ComponentTypeTable::create runs in the loop before the scene is made, so the families have
    // to be known by then.
    registerComponentFamilies();
    for (const Case& c : cases) {
        ComponentRef card = ComponentTypeTable::create(u"WCardT"_s);
        // The scene starts with a placeholder as its root, which is replaced by the card before
        // s.show().
        AppScene s(uR"({"componentType":"SizedBoxT","componentId":3})"_s);
        // The first case keeps the component made by the table. Only the others are parsed,
        // because parsing is what a null or a given spacing has to pass through.
        if (!c.props.isEmpty()) {
            card = Component::parseJson(
                nullptr,
                base::jsonDecode(uR"({"componentType":"WCardT","componentId":10,"radius":8.0,"elevation":0.0)"_s +
                                 c.props + u"}"_s),
                nullptr, {});
        }
        card->setSlotChild(u"child"_s, Component::parseJson(nullptr, base::jsonDecode(sized(11, 50, 20)), nullptr, {}));
        s.root = card;
        s.show();
        // Found by object key and not by id, since the card from the table was never given the id
        // 10.
        const kit::Rect inner = s.host.globalRect(kit::objectKey(card->slotChild(u"child"_s).get()));
        const kit::Rect outer = s.host.globalRect(kit::objectKey(card.get()));
        EXPECT_DOUBLE_EQ(inner.left - outer.left, c.inset + c.outset) << c.props.toStdString();
        // The outer rectangle includes the margin. The last case comes to 50 + 2 * 4 + 10 = 68,
        // with the 10 added once because only the left margin is set; the first comes to 50 + 2 *
        // 8 = 66.
        EXPECT_DOUBLE_EQ(outer.width(), 50 + 2 * c.inset + (c.outset > 0 ? c.outset : 0)) << c.props.toStdString();
    }
}

TEST(CardGroupView, ChildrenShowOnlyWhileExpandedAndTheHeadTapChangesNothing) {
    AppScene s(
        uR"({"componentType":"WCardGroupT","componentId":10,"componentAlias":"group","title":"收货信息","expanded":true,
        "horizontalLineColor":4278255360,"children":[{"componentType":"TextT","componentId":11,"data":"地址"}]})"_s);
    auto* onTap = s.lib->define(u"__group_onTap"_s);
    s.show();
    // The empty entry between the head's title and the child is a text of the group itself. It
    // remains in the list when the group is closed.
    EXPECT_EQ(cardTextsShown(s.host), (QStringList{u"收货信息"_s, u""_s, u"地址"_s}));
    EXPECT_EQ(bottomLines(s.host).at(0), kit::Color(0xFF00FF00));

    // A point 10 below the group's upper edge: half the height up from the centre, then 10 down.
    // The centre itself could fall on the children once the group is open.
    s.host.tap(s.centre(10) + kit::Offset{0, -s.rect(10).height() / 2 + 10});
    settleCard(s);
    ASSERT_EQ(onTap->calls.size(), 1u);
    // The tap only reaches the script. Whether the group opens or closes is decided by whoever
    // stores "expanded", as the next step does.
    EXPECT_TRUE(s.root->getValue(u"expanded"_s).toBool()) << "a tap on the head does not close the group";

    s.root->setValue(u"expanded"_s, Value(false));
    settleCard(s);
    EXPECT_EQ(cardTextsShown(s.host), (QStringList{u"收货信息"_s, u""_s}));
    // The line is still there as a border of colour 0, so bottomLines finds an entry and at(0)
    // does not throw.
    EXPECT_EQ(bottomLines(s.host).at(0), kit::Color(0)) << "the head's line is invisible while closed";
}

TEST(CardGroupView, WithoutALineColourTheHeadKeepsTheRowsDefaultLine) {
    AppScene s(uR"({"componentType":"WCardGroupT","componentId":10,"title":"分组","expanded":true})"_s);
    s.show();
    EXPECT_EQ(bottomLines(s.host).at(0), kit::ThemeData::light().dividerColor);
    EXPECT_TRUE(s.host.findElementsOfType<kit::MouseRegion>().empty() ||
                s.host.findElementsOfType<kit::InkWell>().empty());
}

TEST(CardFamilyView, TheDesignerShowsDisplayNamesInEmptyKeyChildAndChildrenSlots) {
    // The nodes are created directly from the type table without an AppScene, so the families are
    // registered here.
    registerComponentFamilies();
    // WItemT and WCardT show their names only in the designer. The group shows its title in both
    // and adds a name for its empty children slot in the designer. The key-value and text rows
    // look the same in both, as the name there is their default title.
    struct Case {
        QString type;
        QStringList inDesigner;
        QStringList atRunTime;
    } cases[] = {
        {u"WItemT"_s, {u"基础条目"_s}, {}},
        {u"WCardT"_s, {u"卡片基础"_s}, {}},
        {u"WCardGroupT"_s, {u"分组框"_s, u""_s, u"卡片分组"_s}, {u"分组框"_s, u""_s}},
        {u"WItemKeyValueT"_s, {u"通用条目"_s}, {u"通用条目"_s}},
        {u"WItemTextT"_s, {u"文本条目"_s, u""_s}, {u"文本条目"_s, u""_s}},
    };
    for (const Case& c : cases) {
        for (const bool designer : {true, false}) {
            ComponentRef node = ComponentTypeTable::create(c.type);
            // A node counts as being in the designer through its parent, so the parent is set
            // before builder() is called. At run time it stays unset.
            if (designer) node->parent = app_edit()->weak_from_this();
            // A new host for each round, so that no texts or errors carry over from the one
            // before.
            kit::OffscreenHost host({400, 300});
            host.setRoot(kit::make<kit::Theme>({.data = kit::ThemeData::light(), .child = node->builder()}));
            host.pumpAndSettle();
            EXPECT_EQ(cardTextsShown(host), designer ? c.inDesigner : c.atRunTime)
                << c.type.toStdString() << (designer ? " in the designer" : " at run time");
            EXPECT_TRUE(host.errors().empty()) << c.type.toStdString();
        }
    }
}

TEST(SwitchItemView, AFlipAsksTheScriptWhichDecidesThePosition) {
    // Only the case in which the script stores the proposal ends up flipped. Without a function
    // nothing is proposed, and with a function that merely records, the switch stays at false.
    struct Case {
        bool bound;
        bool scriptStores;
        bool afterFlip;
    } cases[] = {{false, false, false}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        AppScene s(
            uR"({"componentType":"WItemSwichT","componentId":10,"componentAlias":"notify","title":"通知","value":false})"_s);
        RecordingFunction* onChanged = c.bound ? s.lib->define(u"__notify_onChanged"_s) : nullptr;
        if (onChanged && c.scriptStores)
            onChanged->onCall = [&](const RecordingFunction::Call& call) {
                // Stands for a script that accepts the change. The component does not write
                // "value" on its own, so leaving this out gives the second case.
                s.root->setValue(u"value"_s, call.args[0]);
            };
        s.show();
        const auto switches = s.host.findElementsOfType<kit::Switch>();
        ASSERT_EQ(switches.size(), 1u);
        EXPECT_EQ(bool(static_cast<const kit::Switch&>(switches[0]->widget()).props.onChanged), c.bound)
            << "without a bound function the switch is disabled";
        // The switch sits at the right end of the row, so the tap goes 25 in from that edge at
        // half height.
        s.host.tap({s.rect(10).right - 25, s.centre(10).dy});
        settleCard(s);
        if (onChanged) {
            ASSERT_EQ(onChanged->calls.size(), 1u);
            EXPECT_TRUE(onChanged->calls[0].args[0].toBool()) << "the proposed position is the opposite of value";
        }
        EXPECT_EQ(s.root->getValue(u"value"_s).toBool(), c.afterFlip);
        // Looked up again because the rebuild may have replaced the widget found before the tap.
        // The position shown must agree with the stored value.
        const auto shown = s.host.findElementsOfType<kit::Switch>();
        EXPECT_EQ(static_cast<const kit::Switch&>(shown.at(0)->widget()).props.value, c.afterFlip);
    }
}

TEST(SwitchItemView, AScriptsValueRunsNoEventAndTheMarkWinsOverTheBorderColour) {
    AppScene s(uR"({"componentType":"WItemSwichT","componentId":10,"componentAlias":"notify","title":"通知",
        "value":false,"errorBorderWidth":1.0,"borderColor":4278255360})"_s);
    RecordingFunction* onChanged = s.lib->define(u"__notify_onChanged"_s);
    s.show();
    // Both a mark of 1.0 and a green borderColor are given, and the mark decides.
    EXPECT_EQ(bottomLines(s.host).at(0), kit::ThemeData::light().errorColor);
    s.root->setValue(u"value"_s, Value(true));
    settleCard(s);
    EXPECT_TRUE(static_cast<const kit::Switch&>(s.host.findElementsOfType<kit::Switch>().at(0)->widget()).props.value);
    // If a stored value ran onChanged, a script that stores its argument in the handler would call
    // itself again.
    EXPECT_TRUE(onChanged->calls.empty());
}

TEST(ActionButtonView, ColoursFollowTheHandlerTheColourAndTheIcon) {
    const kit::ThemeData theme = kit::ThemeData::light();
    // Blue is the colour of the icon theme placed around the button below, so seeing it in a label
    // shows where the colour was taken from.
    const kit::Color blue(0xFF2196F3), red(0xFFFF0000);
    // Without a function the disabled colour beats the button's own. With one, the own colour is
    // used for icon and label. Without an own colour, an icon button leaves its icon unset so that
    // the surrounding theme colours it and gives the label that same blue, while a button without
    // an icon uses the secondary colour. The label is 10 high beside an icon and has the bodySmall
    // size alone.
    struct Case {
        QString props;
        bool bound;
        std::optional<kit::Color> icon;
        std::optional<kit::Color> label;
        std::optional<double> labelSize;
    } cases[] = {
        {uR"("text":"编辑","iconData":"edit","color":4294901760)"_s, false, theme.disabledColor, theme.disabledColor,
         10},
        {uR"("text":"编辑","color":4294901760)"_s, true, std::nullopt, red, theme.textTheme.bodySmall.fontSize},
        {uR"("text":"编辑")"_s, true, std::nullopt, theme.colorScheme.secondary, theme.textTheme.bodySmall.fontSize},
        {uR"("text":"编辑","iconData":"edit","color":4294901760)"_s, true, red, red, 10},
        {uR"("text":"编辑","iconData":"edit")"_s, true, std::nullopt, blue, 10},
    };
    for (const Case& c : cases) {
        // Inside an icon theme of its own, as in a row's action place.
        AppScene s(uR"({"componentType":"WItemActionButtonT","componentId":10,"componentAlias":"edit",)"_s + c.props +
                   u"}"_s);
        // Has to come before the tree is built, since the colours depend on whether the handler
        // exists.
        if (c.bound) s.lib->define(u"__edit_onTap"_s);
        s.host.setRoot(kit::make<kit::Theme>(
            {.data = theme,
             .child = kit::make<kit::IconTheme>({.data = {.size = 20, .color = blue}, .child = s.root->builder()})}));
        s.host.pumpAndSettle();
        const std::string what = c.props.toStdString() + (c.bound ? " bound" : " unbound");
        const auto icons = s.host.findElementsOfType<kit::Icon>();
        // The expected icon colour is only compared when the document names an icon. For the other
        // cases the empty optional just fills the field.
        if (c.props.contains(u"iconData"_s)) {
            ASSERT_EQ(icons.size(), 1u) << what;
            EXPECT_EQ(static_cast<const kit::Icon&>(icons[0]->widget()).props.color, c.icon) << what;
        }
        const kit::Text* label = shownText(s.host, u"编辑"_s);
        ASSERT_TRUE(label && label->props.style) << what;
        EXPECT_EQ(label->props.style->color, c.label) << what;
        EXPECT_EQ(label->props.style->fontSize, c.labelSize) << what;
    }
}

TEST(ActionButtonView, AnEmptyButtonKeepsItsMinimumBoxAndStillTakesTaps) {
    AppScene s(uR"({"componentType":"WItemActionButtonT","componentId":10,"componentAlias":"edit"})"_s);
    RecordingFunction* onTap = s.lib->define(u"__edit_onTap"_s);
    s.show();
    // With neither text nor icon the size comes from the button's minimum alone, 28 by 44, and the
    // tap below needs that area to land on.
    EXPECT_GE(s.rect(10).width(), 28.0);
    EXPECT_GE(s.rect(10).height(), 44.0);
    s.host.tap(s.centre(10));
    settleCard(s);
    EXPECT_EQ(onTap->calls.size(), 1u);
}

namespace {

// The box's own rectangle, carried through all transforms up to the root, so that its centre can
// be handed to tap(). An element without a render box gives an empty rectangle.
kit::Rect elementRect(kit::Element* e) {
    auto* box = dynamic_cast<kit::RenderBox*>(e->findRenderObject());
    if (!box) return {};
    return box->getTransformTo(nullptr).transformRect(kit::Rect::fromOffsetSize({}, box->size()));
}

// The labels of a row, left to right, with their fill colours.
std::vector<std::pair<QString, kit::Color>> labelsShown(const kit::OffscreenHost& host) {
    std::vector<std::pair<QString, kit::Color>> out;
    const kit::ThemeData theme = kit::ThemeData::light();
    for (kit::Element* e : host.findElementsOfType<WItemLabelText>()) {
        const auto& p = static_cast<const WItemLabelText&>(e->widget()).props;
        // A label without a fill is recorded with a default colour instead of being left out, so
        // that the index in this list matches the one tapLabel uses.
        out.emplace_back(p.text, p.backgroundColor.value_or(kit::Color()));
    }
    return out;
}

void tapLabel(AppScene& s, std::size_t index) {
    const auto labels = s.host.findElementsOfType<WItemLabelText>();
    // A failed ASSERT leaves only this helper, not the test that called it. The caller goes on and
    // then fails at its own checks.
    ASSERT_LT(index, labels.size());
    s.host.tap(elementRect(labels[index]).center());
    settleCard(s);
}

} // namespace

TEST(ValuesItemView, DisplayTextsHintAndRequiredMark) {
    // Null, an empty list and an empty string count as no value and are marked when validate is
    // set. "abc" is no list and shows the hint as well, but is not marked. Within a list an entry
    // without the key or an empty string shows the hint, yet a null stored under the key is
    // printed as "null". The text form joins the entries into a single text, with nothing between
    // them for an empty separator.
    struct Case {
        QString props;
        QStringList shown;
        bool error;
    } cases[] = {
        {uR"("values":null,"hintText":"无","validate":true)"_s, {u"无"_s}, true},
        {uR"("values":[],"hintText":"无","validate":true)"_s, {u"无"_s}, true},
        {uR"("values":"","hintText":"无","validate":true)"_s, {u"无"_s}, true},
        {uR"("values":"abc","hintText":"无","validate":true)"_s, {u"无"_s}, false},
        {uR"("values":[],"hintText":"无","validate":false)"_s, {u"无"_s}, false},
        {uR"("values":[{"name":"A"},{"id":2}],"valueKey":"name","hintText":"-")"_s, {u"A"_s, u"-"_s}, false},
        {uR"("values":[1,2.5,true])"_s, {u"1"_s, u"2.5"_s, u"true"_s}, false},
        {uR"("values":[{"name":null},""],"valueKey":"name","hintText":"-")"_s, {u"null"_s, u"-"_s}, false},
        {uR"("values":[{"a":1}])"_s, {u"{a: 1}"_s}, false},
        {uR"("values":["A","B"],"itemValuesShowType":"text","separatorText":"")"_s, {u"AB"_s}, false},
        {uR"("values":["A","B"],"itemValuesShowType":"text","separatorText":"、")"_s, {u"A、B"_s}, false},
    };
    for (const Case& c : cases) {
        AppScene s(uR"({"componentType":"WItemValuesT","componentId":10,"title":"标签","remark":"",)"_s + c.props +
                   u"}"_s);
        s.show();
        QStringList shown = cardTextsShown(s.host);
        // The row's title comes first and is the same in all cases, so it is dropped before
        // comparing. The empty remark adds nothing to remove.
        shown.removeFirst();
        EXPECT_EQ(shown, c.shown) << c.props.toStdString();
        EXPECT_EQ(bottomLines(s.host).at(0) == kit::ThemeData::light().errorColor, c.error) << c.props.toStdString();
    }
}

TEST(CheckBoxItemView, ATapProposesAValueAndTheStoredOneStaysUntilTheScriptStoresIt) {
    const kit::ThemeData theme = kit::ThemeData::light();
    const kit::Color on = theme.colorScheme.secondary, off = theme.dividerColor;
    // A plain checkedValue proposes the tapped entry, and tapping the checked one proposes
    // nothing. A list toggles: ["A"] becomes ["A","B"] or []. With singleCheck it becomes a list
    // of the tapped entry alone, even if that was already checked. Objects are compared by
    // checkKey, so {"id":2} is removed and the unknown {"id":3} survives. A bare 2 does not match
    // the object with id 2, so a tap adds the whole object behind it. 1 and 1.0 are equal.
    struct Case {
        QString props;
        std::vector<kit::Color> fills;
        std::size_t tap;
        std::optional<QString> proposed;
    } cases[] = {
        {uR"("values":["A","B","C"],"checkedValue":"B")"_s, {off, on, off}, 0, u"\"A\""_s},
        {uR"("values":["A","B","C"],"checkedValue":"B")"_s, {off, on, off}, 1, std::nullopt},
        {uR"("values":["A","B","C"],"checkedValue":["A"])"_s, {on, off, off}, 1, uR"(["A","B"])"_s},
        {uR"("values":["A","B","C"],"checkedValue":["A"])"_s, {on, off, off}, 0, u"[]"_s},
        {uR"("values":["A","B","C"],"checkedValue":["A"],"singleCheck":true)"_s, {on, off, off}, 1, uR"(["B"])"_s},
        {uR"("values":["A","B","C"],"checkedValue":["A"],"singleCheck":true)"_s, {on, off, off}, 0, uR"(["A"])"_s},
        {uR"("values":[{"id":1,"name":"现金"},{"id":2,"name":"微信"}],"displayKey":"name","checkKey":"id",
            "checkedValue":[{"id":3},{"id":2}])"_s,
         {off, on},
         1,
         uR"([{"id":3}])"_s},
        {uR"("values":[{"id":1,"name":"现金"},{"id":2,"name":"微信"}],"displayKey":"name","checkKey":"id",
            "checkedValue":[2])"_s,
         {off, off},
         0,
         uR"([2,{"id":1,"name":"现金"}])"_s},
        {uR"("values":[1,2],"checkedValue":1.0)"_s, {on, off}, 1, u"2"_s},
    };
    for (const Case& c : cases) {
        AppScene s(uR"({"componentType":"WItemCheckBoxT","componentId":10,"componentAlias":"pay","title":"支付",)"_s +
                   c.props + u"}"_s);
        RecordingFunction* onChanged = s.lib->define(u"__pay_onChanged"_s);
        s.show();
        const std::string what = c.props.toStdString();
        // Taken as encoded JSON so that the comparison after the tap covers the entire value,
        // lists and objects included.
        const QString storedBefore = base::jsonEncode(s.root->toJson().get(u"checkedValue"_s));
        const auto labels = labelsShown(s.host);
        // Guards the loop below, which indexes both lists with the same counter.
        ASSERT_EQ(labels.size(), c.fills.size()) << what;
        for (std::size_t i = 0; i < labels.size(); ++i)
            EXPECT_EQ(labels[i].second, c.fills[i]) << what << " label " << i;
        tapLabel(s, c.tap);
        // No proposal means that the function is not called at all, which differs from a call with
        // an unchanged value as in the singleCheck case.
        if (!c.proposed) {
            EXPECT_TRUE(onChanged->calls.empty()) << what;
        } else {
            ASSERT_EQ(onChanged->calls.size(), 1u) << what;
            EXPECT_EQ(base::jsonEncode(onChanged->calls[0].args[0]), *c.proposed) << what;
        }
        EXPECT_EQ(base::jsonEncode(s.root->toJson().get(u"checkedValue"_s)), storedBefore)
            << what << ": a proposal leaves the stored value alone";
    }
}

TEST(CheckBoxItemView, RequiredMarkAndTheForbiddenCursorWithoutAHandler) {
    // With no values to choose from nothing is required. Otherwise null and an empty list are
    // marked. A list with content is enough even if "Z" is not among the choices, whereas a single
    // object must match an entry by checkKey: id 1 is found, id 2 is not.
    struct Case {
        QString props;
        bool error;
    } cases[] = {
        {uR"("values":[],"checkedValue":null)"_s, false},
        {uR"("values":["A"],"checkedValue":null)"_s, true},
        {uR"("values":["A"],"checkedValue":"A")"_s, false},
        {uR"("values":["A"],"checkedValue":[])"_s, true},
        {uR"("values":["A"],"checkedValue":["Z"])"_s, false},
        {uR"("values":[{"id":1}],"checkKey":"id","checkedValue":{"id":1})"_s, false},
        {uR"("values":[{"id":1}],"checkKey":"id","checkedValue":{"id":2})"_s, true},
        {uR"("values":["A"],"checkKey":"id","checkedValue":{"id":2})"_s, true},
    };
    for (const Case& c : cases) {
        AppScene s(uR"({"componentType":"WItemCheckBoxT","componentId":10,"validate":true,)"_s + c.props + u"}"_s);
        s.show();
        EXPECT_EQ(bottomLines(s.host).at(0) == kit::ThemeData::light().errorColor, c.error) << c.props.toStdString();
        // No function is defined in this test, so the labels cannot be used and the cursor has to
        // say so.
        for (kit::Element* e : s.host.findElementsOfType<kit::MouseRegion>())
            EXPECT_EQ(static_cast<const kit::MouseRegion&>(e->widget()).props.cursor,
                      kit::MouseCursor::system(Qt::ForbiddenCursor));
    }
}

namespace {

WItemTextFieldState& fieldState(AppScene& s) {
    const auto fields = s.host.findElementsOfType<WItemTextField>();
    // EXPECT and not ASSERT, because an ASSERT returns without a value and this function must
    // return a reference. With no field at all, at(0) below throws.
    EXPECT_EQ(fields.size(), 1u);
    return *dynamic_cast<WItemTextFieldState*>(fields.at(0)->stateBase());
}

// The extra properties come last and start with a comma. Some repeat a key that is already set
// here, such as readOnly or autoSelectAll, and those tests rely on the later one taking effect.
QString itemFieldDoc(const QString& extra) {
    return uR"({"componentType":"WItemTextFieldT","componentId":10,"componentAlias":"phone","title":"手机号",
        "remark":"","maxLines":1,"readOnly":false,"autoSelectAll":false,"indent":0.0,"endIndent":0.0)"_s +
           extra + u"}"_s;
}

} // namespace

TEST(TextFieldItemView, TypingStoresTheTextAndTheClearButtonEmptiesIt) {
    AppScene s(itemFieldDoc(uR"(,"maxLength":5)"_s));
    RecordingFunction* changed = s.lib->define(u"__phone_onChanged"_s);
    RecordingFunction* focus = s.lib->define(u"__phone_onFocusChanged"_s);
    s.show();
    // Kept through the whole test: the state stays with its mounted element, while the widgets are
    // replaced on a rebuild.
    WItemTextFieldState& state = fieldState(s);
    EXPECT_FALSE(state.showClear()) << "no clear button without focus";
    state.focusNode()->requestFocus();
    s.host.pump();
    EXPECT_FALSE(state.showClear()) << "nor while the text is empty";
    // Six characters against a limit of five, sent one at a time, since each accepted one should
    // produce its own call.
    for (const QString& ch : {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s})
        s.host.sendKey(0, ch);
    settleCard(s);
    EXPECT_EQ(s.root->getValue(u"text"_s).toString(), u"abcde"_s) << "the sixth character is refused";
    // The refused sixth character runs no event. Each call carries the whole text so far and not
    // just the new character, so the third one has "abc".
    ASSERT_EQ(changed->calls.size(), 5u);
    EXPECT_EQ(changed->calls[0].args[0].toString(), u"a"_s);
    EXPECT_EQ(changed->calls[2].args[0].toString(), u"abc"_s);
    EXPECT_TRUE(state.showClear());
    // A limit could bring a counter such as 5/5 under the input, and the slash would give it away.
    for (const QString& shown : cardTextsShown(s.host))
        EXPECT_FALSE(shown.contains(u'/')) << "no counter: " << shown.toStdString();

    // Dropped so that the single call expected below can only come from the clear button.
    changed->calls.clear();
    const auto buttons = s.host.findElementsOfType<WItemActionButton>();
    ASSERT_EQ(buttons.size(), 1u);
    s.host.tap(elementRect(buttons[0]).center());
    settleCard(s);
    EXPECT_EQ(s.root->getValue(u"text"_s).toString(), QString());
    ASSERT_EQ(changed->calls.size(), 1u);
    // Clearing is reported to the script like typing, with an empty text, and the button then
    // disappears because there is nothing left to clear.
    EXPECT_EQ(changed->calls[0].args[0].toString(), QString());
    EXPECT_TRUE(s.host.findElementsOfType<WItemActionButton>().empty());
    // Only the first focus call is looked at, the one from requestFocus().
    ASSERT_FALSE(focus->calls.empty());
    EXPECT_TRUE(focus->calls[0].args[0].toBool());
}

TEST(TextFieldItemView, OneLineKeepsItsHeightWithALimitAndWithTheClearButton) {
    // 16 above and below a line of the input's text, and nothing under it.
    for (const QString& extra : {QString(), uR"(,"maxLength":5)"_s}) {
        AppScene s(itemFieldDoc(extra));
        s.show();
        // Looks the input up on each call, because the element's size has to be read again after
        // typing.
        const auto inputHeight = [&] {
            return elementRect(s.host.findElementsOfType<kit::TextField>().at(0)).height();
        };
        const double empty = inputHeight();
        EXPECT_LT(empty, 60) << extra.toStdString();
        fieldState(s).focusNode()->requestFocus();
        s.host.pump();
        s.host.sendKey(0, u"a"_s);
        settleCard(s);
        // Without this check the comparison below could pass simply because no button was there.
        ASSERT_TRUE(fieldState(s).showClear());
        EXPECT_DOUBLE_EQ(inputHeight(), empty) << "the clear button does not make the row taller";
    }
}

TEST(TextFieldItemView, AScriptsTextRunsNoEventAndCopiesEditAlone) {
    AppScene s(itemFieldDoc(uR"(,"text":"abc","autoSelectAll":true)"_s));
    RecordingFunction* changed = s.lib->define(u"__phone_onChanged"_s);
    s.show();
    // The cast is valid because itemFieldDoc makes a WItemTextFieldT the root of the scene.
    auto& field = static_cast<WItemTextFieldT&>(*s.root);
    // The caret is put after the "a" of "abc", a place where neither a reset to the start nor a
    // jump to the end could go unnoticed.
    field.controller->setSelection(kit::TextSelection::collapsed(1));
    s.root->setValue(u"text"_s, Value(u"abc"_s));
    settleCard(s);
    EXPECT_EQ(field.controller->selection().extentOffset, 1) << "the same text keeps the caret";
    // A different text must reach the controller, so that leaving an equal text alone does not
    // turn into ignoring the script.
    s.root->setValue(u"text"_s, Value(u"x"_s));
    settleCard(s);
    EXPECT_EQ(field.controller->text(), u"x"_s);
    EXPECT_TRUE(changed->calls.empty());

    CloneMap map;
    // The copy takes over the current text "x" but has to own its controller and value. Sharing
    // either would let an edit in one field appear in the other.
    ComponentRef copy = s.root->clone(nullptr, QString(), -1, map);
    auto& twin = static_cast<WItemTextFieldT&>(*copy);
    EXPECT_EQ(twin.controller->text(), u"x"_s);
    // Edits the copy as if by typing. The original is asked afterwards and must still hold "x".
    twin.textChanged(u"y"_s);
    EXPECT_EQ(field.getValue(u"text"_s).toString(), u"x"_s);

    fieldState(s).focusNode()->requestFocus();
    s.host.pump();
    EXPECT_EQ(field.controller->selection().baseOffset, 0);
    // The text is "x" by now, so a full selection runs from 0 to 1.
    EXPECT_EQ(field.controller->selection().extentOffset, 1) << "focus selects the whole text";
}

TEST(TextFieldItemView, ReadOnlyShowsNeitherHintNorClearButton) {
    struct Case {
        QString extra;
        bool hint;
    } cases[] = {{uR"(,"hintText":"请输入")"_s, true}, {uR"(,"hintText":"请输入","readOnly":true)"_s, false}};
    for (const Case& c : cases) {
        AppScene s(itemFieldDoc(c.extra));
        s.show();
        // Gathered over all input fields, and read from the decoration instead of the screen,
        // because a read-only field must not even pass the hint on.
        bool hintShown = false;
        for (kit::Element* e : s.host.findElementsOfType<kit::TextField>())
            hintShown |= static_cast<const kit::TextField&>(e->widget()).props.decoration.hintText.has_value();
        EXPECT_EQ(hintShown, c.hint) << c.extra.toStdString();
        if (c.hint) {
            // Where the text will stand: at the right end of the row, across the whole field.
            const kit::Text* hint = shownText(s.host, u"请输入"_s);
            ASSERT_TRUE(hint);
            EXPECT_EQ(hint->props.textAlign, kit::TextAlign::right);
            const auto fields = s.host.findElementsOfType<kit::TextField>();
            // Right alignment alone would not be enough: a field shrunk to its content would put
            // the hint elsewhere, so it must also take more than half the row.
            EXPECT_GT(elementRect(fields.at(0)).width(), s.rect(10).width() / 2);
        }
        fieldState(s).focusNode()->requestFocus();
        s.host.pump();
        EXPECT_FALSE(fieldState(s).showClear());
    }
}

TEST(CardView, SurfaceTakesElevationRadiusAndTheThemesCardColour) {
    const kit::ThemeData theme = kit::ThemeData::light();
    // Null falls back to the defaults, 0 for the elevation and 8 for the radius, while an explicit
    // radius of 0 stays 0. A negative elevation becomes 0. Without a colour the surface takes the
    // theme's card colour.
    struct Case {
        QString props;
        double elevation;
        double radius;
        kit::Color color;
    } cases[] = {
        {uR"("elevation":0.0,"radius":8.0)"_s, 0, 8, theme.cardColor},
        {uR"("elevation":4.0,"radius":0.0,"color":4278255360)"_s, 4, 0, kit::Color(0xFF00FF00)},
        {uR"("elevation":null,"radius":null)"_s, 0, 8, theme.cardColor},
        {uR"("elevation":-3.0,"radius":12)"_s, 0, 12, theme.cardColor},
    };
    for (const Case& c : cases) {
        AppScene s(uR"({"componentType":"WCardT","componentId":10,)"_s + c.props + u"}"_s);
        s.show();
        const auto surfaces = s.host.findElementsOfType<kit::Material>();
        // The card is expected to build exactly one Material, so surfaces[0] is certainly its own
        // surface.
        ASSERT_EQ(surfaces.size(), 1u) << c.props.toStdString();
        const auto& p = static_cast<const kit::Material&>(surfaces[0]->widget()).props;
        EXPECT_EQ(p.elevation, c.elevation) << c.props.toStdString();
        EXPECT_EQ(p.borderRadius, kit::BorderRadius::circular(c.radius)) << c.props.toStdString();
        EXPECT_EQ(p.color, c.color) << c.props.toStdString();
        EXPECT_EQ(p.clipBehavior, kit::Clip::none) << "the child is not clipped at the corners";
    }
}
