// The toggles, selects, form rows and form groups as a user meets them: shown in an application whose script
// functions record their calls, touched through the offscreen host.
#include "ComponentScriptStub.h"

#include <QtCore/QDir>

#include "base/Clock.h"
#include "base/TextForm.h"
#include "component/staticConst/Icons.h"
#include "component/widget/DateTimeSelectT.h"
#include "component/widget/SelectListBoxT.h"
#include "component/widget/TextFieldItemT.h"
#include "component/widget/TextFieldT.h"
#include "engine/ComponentTypeError.h"
#include "engine/ComponentTypeTable.h"
#include "engine/EditingEnvironmentType.h"
#include "engine/NoValue.h"
#include "kit/app/AppFrame.h"
#include "kit/focus/Focus.h"
#include "kit/material/Chip.h"
#include "kit/material/TextField.h"
#include "kit/material/Toggles.h"
#include "kit/popup/ToastService.h"
#include "kit/rendering/RenderObject.h"
#include "kit/text/TextEditing.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Text.h"
#include "support/ShownTexts.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;
using component_test::AppScene;
using component_test::RecordingFunction;

namespace {

// Gives an element's box in the coordinates of the whole host, the ones that tap and pixel take. A
// null element, or one whose render object is not a RenderBox, gives an empty rectangle, so
// callers can test isEmpty instead of checking pointers.
kit::Rect boxRect(kit::Element* e) {
    auto* box = e ? dynamic_cast<kit::RenderBox*>(e->findRenderObject()) : nullptr;
    // The box is first described in its own space, from the origin with its own size, and then
    // carried to the root by the transform to a null ancestor. That accounts for whatever
    // paddings, alignments or offsets lie in between.
    return box ? box->getTransformTo(nullptr).transformRect(kit::Rect::fromOffsetSize({}, box->size())) : kit::Rect{};
}

// The on-screen box of the first (or the last) text that reads `data`; empty when none shows.
kit::Rect textRect(kit::OffscreenHost& host, const QString& data, bool last = false) {
    kit::Rect found;
    for (const auto& t : testsupport::shownTexts(host)) {
        if (t.data != data) continue;
        found = boxRect(t.element);
        // Without last the loop ends at the first match. With last it runs on and each further
        // match overwrites the one before, so the final one remains. That is how the tests reach a
        // menu row whose text also stands in the closed box.
        if (!last) break;
    }
    return found;
}

// Keeps duplicates and the order in which the texts are found. Some callers compare the complete
// list, so a text that shows twice has to be counted twice.
QStringList shownTexts(kit::OffscreenHost& host) {
    QStringList out;
    for (const auto& t : testsupport::shownTexts(host))
        out << t.data;
    return out;
}

// Taps the middle of a text found at that moment, so the position is right even when an earlier
// tap moved the layout. The fatal check inside leaves this helper alone, not the test that called
// it: after a missing text the test goes on without the tap and its later checks may fail as well.
void tapText(AppScene& scene, const QString& data, bool last = false) {
    const kit::Rect r = textRect(scene.host, data, last);
    ASSERT_FALSE(r.isEmpty()) << data.toStdString() << " is not shown";
    scene.host.tap(r.center());
    scene.host.pumpAndSettle();
}

// Delivers the rebuilds that setValue asked for (they wait for the host's clock) and settles the frames.
void deliverRebuilds(AppScene& scene) {
    scene.host.pump();
    scene.host.pumpAndSettle();
}

// The scene's tree as the page of an application frame, for views that open routes (menus).
void showInFrame(AppScene& scene) {
    // The route builder below captures this copy of the reference, not the scene, so the component
    // stays alive for as long as the frame can rebuild the page.
    ComponentRef root = scene.root;
    // Used in place of scene.show, as it sets the host's root itself. The component's view sits in
    // the upper left corner of the route "/", where menus and pickers can open as further routes
    // above it.
    scene.host.setRoot(kit::make<kit::AppFrame>({.routes = {{u"/"_s, [root](kit::BuildContext&) {
                                                                 return kit::make<kit::Align>(
                                                                     {.alignment = kit::Alignment::topLeft(),
                                                                      .child = root->builder()});
                                                             }}}}));
    scene.host.pumpAndSettle();
}

} // namespace

// Shows that a checkbox proposes and the script decides. A tap passes the next state as the
// event's argument, while the component's value stays what it was until something sets it. The
// switch works the other way round: it writes its value first and passes no argument.
TEST(CheckboxView, TheScriptDecidesTheState) {
    struct Case {
        QString value;
        bool tristate;
        QString proposed;
    };
    // Two states alternate between false and true. With tristate the third state comes after true:
    // true proposes null, and null proposes false.
    const Case cases[] = {
        {u"false"_s, false, u"true"_s},
        {u"true"_s, false, u"false"_s},
        {u"true"_s, true, u"null"_s},
        {u"null"_s, true, u"false"_s},
    };
    for (const auto& c : cases) {
        // value and tristate are pasted in without quotes, so they become JSON literals. This lets
        // the text null serve both as the document's value and as the text form expected at the
        // end.
        AppScene scene(uR"({"componentType":"CheckboxT","componentId":3,"componentAlias":"agree","value":)"_s +
                       c.value + u",\"tristate\":"_s + (c.tristate ? u"true"_s : u"false"_s) + u"}"_s);
        // A script function is found by its name: two underscores, the component's alias, one
        // underscore and the event key. It has to exist before show here, because a checkbox built
        // without its function is disabled.
        auto* fn = scene.lib->define(u"__agree_onChanged"_s);
        scene.show();
        scene.host.tap(scene.centre(3));
        scene.host.pumpAndSettle();
        // Fatal, since the next line takes the first recorded call.
        ASSERT_EQ(fn->calls.size(), 1u) << c.value.toStdString();
        EXPECT_EQ(base::textForm(fn->calls[0].args[0]), c.proposed) << c.value.toStdString();
        EXPECT_EQ(base::textForm(scene.byId(3)->getValue(u"value"_s)), c.value) << "the box keeps its state";
    }
}

// The same document shape as above but with no function defined. The widget then gets an empty
// onChanged, and a tap in its middle leaves the value at false.
TEST(CheckboxView, WithoutAFunctionTheBoxIsDisabled) {
    AppScene scene(uR"({"componentType":"CheckboxT","componentId":3,"componentAlias":"agree","value":false})"_s);
    scene.show();
    const auto boxes = scene.host.findElementsOfType<kit::Checkbox>();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(static_cast<const kit::Checkbox&>(boxes[0]->widget()).props.onChanged);
    scene.host.tap(scene.centre(3));
    scene.host.pumpAndSettle();
    EXPECT_FALSE(scene.byId(3)->getValue(u"value"_s).toBool());
}

// Pins the order inside a flip: the new value is stored, then the event runs. A handler is given
// no argument, so reading the component is its way to learn the new state, and the reverse order
// would show it the old one.
TEST(SwitchView, AFlipWritesTheValueBeforeTheEventRuns) {
    struct Case {
        QString doc;
        QString event;
    };
    const Case cases[] = {
        {uR"({"componentType":"SwitchT","componentId":3,"componentAlias":"sw","value":false})"_s, u"__sw_onChanged"_s},
        {uR"({"componentType":"SwitchListTileItemT","componentId":3,"componentAlias":"sw","title":"推送通知",
            "value":false})"_s,
         u"__sw_onChanged"_s},
    };
    for (const auto& c : cases) {
        AppScene scene(c.doc);
        auto* fn = scene.lib->define(c.event);
        // Filled from inside the function while it runs. Checking the value after the tap would
        // not tell whether it was written before or after the event.
        std::vector<bool> during;
        fn->onCall = [&](const RecordingFunction::Call&) {
            during.push_back(scene.byId(3)->getValue(u"value"_s).toBool());
        };
        scene.show();
        scene.host.tap(scene.centre(3));
        scene.host.pumpAndSettle();
        ASSERT_EQ(fn->calls.size(), 1u) << c.doc.toStdString();
        EXPECT_TRUE(NoValue::isBlank(fn->calls[0].args[0])) << "the event takes no argument";
        ASSERT_EQ(during.size(), 1u);
        EXPECT_TRUE(during[0]);
        // The flip has reached the document too, so saving right after the event keeps it.
        EXPECT_TRUE(scene.byId(3)->toJson().get(u"value").toBool());
    }
}

// The whole row acts as the switch. No function is defined, which also shows that the flip does
// not depend on a script being there.
TEST(SwitchView, TheRowsTitleFlipsItToo) {
    AppScene scene(uR"({"componentType":"SwitchListTileItemT","componentId":3,"componentAlias":"sw",
        "title":"推送通知","value":true})"_s);
    scene.show();
    tapText(scene, u"推送通知"_s);
    EXPECT_FALSE(scene.byId(3)->getValue(u"value"_s).toBool());
    EXPECT_EQ(textRect(scene.host, u"推送通知"_s).left, 15.0) << "indented 15 from the left";
}

// A switch placed under the design application, with no script library at all. Flipping it has to
// change the saved value, because that is how a designer sets the switch's initial state.
TEST(SwitchView, InTheDesignAppAFlipIsSavedAndRunsNothing) {
    registerComponentFamilies();
    ComponentRef sw = ComponentTypeTable::create(u"SwitchT"_s);
    // The parent is what tells the component where it lives. It is passed as a weak reference, so
    // the switch does not keep the application alive.
    sw->parent = app_edit()->weak_from_this();
    kit::OffscreenHost host({200, 100});
    // There is no AppScene here to set up surroundings, so the test supplies the theme and the
    // alignment itself.
    host.setRoot(kit::make<kit::Theme>(
        {.data = kit::ThemeData::light(),
         .child = kit::make<kit::Align>({.alignment = kit::Alignment::topLeft(), .child = sw->builder()})}));
    host.pumpAndSettle();
    // The view is found by a key made from the component's address, which works without a
    // componentId or an alias.
    host.tap(host.globalRect(kit::objectKey(sw.get())).center());
    host.pumpAndSettle();
    // A switch fresh from the type table starts at false, as its palette row in the conformance
    // data says, so true can come from nothing but the tap.
    EXPECT_TRUE(sw->toJson().get(u"value").toBool());
}

// Two scenes from one document: the first binds both events, the second binds confirm alone. The
// counts add up over the taps within a scene, so confirm must still stand at 1 after the cancel
// button was pressed.
TEST(SearchBottomButtonView, EachButtonRunsOnlyItsOwnEvent) {
    const QString doc = uR"({"componentType":"SearchBottomButtonT","componentId":3,"componentAlias":"bar",
        "cancelText":"重置","confirmText":"确定"})"_s;
    {
        AppScene scene(doc);
        auto* cancel = scene.lib->define(u"__bar_onCancelTap"_s);
        auto* confirm = scene.lib->define(u"__bar_onConfirmTap"_s);
        scene.show();
        tapText(scene, u"确定"_s);
        EXPECT_EQ(confirm->calls.size(), 1u);
        EXPECT_TRUE(cancel->calls.empty());
        tapText(scene, u"重置"_s);
        EXPECT_EQ(cancel->calls.size(), 1u);
        EXPECT_EQ(confirm->calls.size(), 1u);
    }
    {
        AppScene scene(doc);
        auto* confirm = scene.lib->define(u"__bar_onConfirmTap"_s);
        scene.show();
        tapText(scene, u"重置"_s);
        // Pressing the unbound button must neither fail nor fall through to its neighbour's
        // function.
        EXPECT_TRUE(confirm->calls.empty()) << "an unbound cancel button runs nothing";
    }
}

TEST(SearchBottomButtonView, EmptyButtonsAreTwoHalvesAtTheRightEnd) {
    AppScene scene(uR"({"componentType":"SearchBottomButtonT","componentId":3})"_s, {400, 100});
    scene.show();
    const kit::Rect bar = scene.rect(3);
    EXPECT_EQ(bar.height(), 50.0);
    const auto boxes = scene.host.findElementsOfType<kit::Container>();
    std::vector<kit::Rect> halves;
    // The halves are recognised by their height of exactly 34, less than the bar's 50. Any other
    // container of that height would be counted too and break the size check below.
    for (kit::Element* e : boxes)
        if (const kit::Rect r = boxRect(e); r.height() == 34) halves.push_back(r);
    ASSERT_EQ(halves.size(), 2u);
    EXPECT_EQ(halves[0].width(), 50.0);
    EXPECT_EQ(halves[1].width(), 50.0);
    EXPECT_EQ(halves[0].right, halves[1].left) << "the halves touch";
    // Measured from the right edge: with the bar ending at 400, the second half would span 344 to
    // 394 and the first 294 to 344.
    EXPECT_EQ(halves[1].right, bar.right - 6);
}

// needItemOnTap switches the whole behaviour: with it a tap on the title focuses the text field on
// the right and runs the event, without it the tap does neither, although the function is defined
// in both cases.
TEST(FormItemView, ATapFocusesTheFieldOnTheRightThenRunsTheEvent) {
    struct Case {
        bool needItemOnTap;
        bool focused;
        size_t calls;
    };
    for (const Case c : {Case{true, true, 1}, Case{false, false, 0}}) {
        AppScene scene(uR"({"componentType":"FormItemT","componentId":3,"componentAlias":"row","data":"姓名",
            "needItemOnTap":)"_s +
                       (c.needItemOnTap ? u"true"_s : u"false"_s) +
                       uR"(,"rightWidget":{"componentType":"TextFieldT","componentId":4,"data":""}})"_s);
        auto* fn = scene.lib->define(u"__row_onTap"_s);
        bool focusedWhenRun = false;
        // The cast is unchecked and relies on component 4 being the TextFieldT written in the
        // document above. The scene keeps the component, so the plain pointer is good until the
        // end of this pass.
        auto* field = static_cast<TextFieldT*>(scene.byId(4));
        // Notes the focus at the moment the event runs. A check after the tap would pass even if
        // the focus had moved later.
        fn->onCall = [&](const RecordingFunction::Call&) { focusedWhenRun = field->focusNode->hasFocus(); };
        scene.show();
        tapText(scene, u"姓名"_s);
        EXPECT_EQ(field->focusNode->hasFocus(), c.focused);
        EXPECT_EQ(fn->calls.size(), c.calls);
        // Skipped when no event is expected, because focusedWhenRun then keeps its initial false.
        if (c.calls) {
            EXPECT_TRUE(focusedWhenRun) << "the focus moves before the event runs";
        }
    }
}

// The document has no rightWidget and no cut line colour, so both the sample text on the right and
// the grey of the line are what the row falls back to.
TEST(FormItemView, ANewRowShowsItsSampleTextAndCutLine) {
    AppScene scene(uR"({"componentType":"FormItemT","componentId":3,"data":"item名","margin":{"left":15,"right":15},
        "cutLineHeight":2.0,"height":50.0})"_s);
    scene.show();
    EXPECT_TRUE(shownTexts(scene.host).contains(u"内容>"_s));
    const kit::Rect row = scene.rect(3);
    EXPECT_EQ(row.height(), 52.0) << "50 for the line and 2 for the cut line";
    EXPECT_EQ(textRect(scene.host, u"item名"_s).left, 15.0);
    // The line takes the last 2 of the 52 pixels, rows 50 and 51, so a sample at 51 lies within
    // it. The document names no crCutLine, so this is the default colour.
    EXPECT_EQ(scene.host.pixel(200, 51), QColor(0xF5, 0xF5, 0xF5));
}

// The menu needs a route, hence showInFrame. Index 1 makes b the text of the closed box; the first
// tap opens the menu and the second picks c at position 2, which the event must already read.
TEST(SelectListBoxView, APickWritesTheIndexBeforeTheEventRuns) {
    AppScene scene(uR"({"componentType":"SelectListBoxT","componentId":3,"componentAlias":"pick",
        "listData":["a","b","c"],"index":1,"elevation":8,"iconSize":24.0,"isExpanded":false})"_s);
    auto* fn = scene.lib->define(u"__pick_onItemChange"_s);
    std::vector<QString> during;
    fn->onCall = [&](const RecordingFunction::Call&) {
        during.push_back(base::textForm(scene.byId(3)->getValue(u"index"_s)));
    };
    showInFrame(scene);
    EXPECT_FALSE(textRect(scene.host, u"b"_s).isEmpty()) << "the chosen entry shows";
    EXPECT_TRUE(textRect(scene.host, u"c"_s).isEmpty());
    tapText(scene, u"b"_s);
    // Asks for the last match so that the tap goes to the open menu's row.
    tapText(scene, u"c"_s, true);
    ASSERT_EQ(fn->calls.size(), 1u);
    EXPECT_EQ(during, (std::vector<QString>{u"2"_s}));
    EXPECT_TRUE(NoValue::isBlank(fn->calls[0].args[0]));
}

// With nothing to choose from, the box shows a single placeholder entry that can still be picked,
// and the pick runs the event. What lands in index depends on the data: null when there is no
// list, or something that is no list, and -1 when the list is empty, so the starting 0 is replaced
// in each case.
TEST(SelectListBoxView, WithoutEntriesThePlaceholderIsChosen) {
    struct Case {
        QString listData;
        QString pickedIndex;
    };
    for (const Case& c : {Case{u"null"_s, u"null"_s}, Case{u"[]"_s, u"-1"_s}, Case{u"5"_s, u"null"_s}}) {
        AppScene scene(uR"({"componentType":"SelectListBoxT","componentId":3,"componentAlias":"pick","index":0,
            "elevation":8,"iconSize":24.0,"isExpanded":false})"_s);
        auto* fn = scene.lib->define(u"__pick_onItemChange"_s);
        // The list is set after parsing, as a script would do it. setValue takes the 5 as well, so
        // the view has to cope with data that is no list.
        scene.byId(3)->setValue(u"listData"_s, base::jsonDecode(c.listData));
        showInFrame(scene);
        EXPECT_TRUE(scene.host.errors().empty()) << c.listData.toStdString();
        tapText(scene, u"无"_s);
        tapText(scene, u"无"_s, true); // the open menu's row
        EXPECT_EQ(base::textForm(scene.byId(3)->getValue(u"index"_s)), c.pickedIndex) << c.listData.toStdString();
        EXPECT_EQ(fn->calls.size(), 1u);
    }
}

// Looks an entry up in the list and answers its position, -1 when it is not there and null when
// there is no list to search.
TEST(SelectListBox, ItemGetIndexMatchesScalarsByValueAndMapsByIdentity) {
    registerComponentFamilies();
    auto box = std::static_pointer_cast<SelectListBoxT>(ComponentTypeTable::create(u"SelectListBoxT"_s));
    EXPECT_TRUE(box->itemGetIndex(Value(u"a"_s)).isNull()) << "no data";
    box->setValue(u"listData"_s, base::jsonDecode(uR"(["a", 1, "a", {"name": "x"}])"_s));
    // Keeps the very map the list holds. The cases compare it with a freshly decoded map of equal
    // content.
    const Value held = box->getValue(u"listData"_s).at(3);
    struct Case {
        Value item;
        std::int64_t index;
    };
    // Texts and numbers match by value: "a" is found at 0, the first of its two places, and 1.0
    // matches the whole number 1 at position 1. Maps match by identity: the held one is found at
    // 3, while an equal copy gives -1. A script must therefore pass the entry it took from the
    // list, not one it built anew.
    const Case cases[] = {
        {Value(u"a"_s), 0},
        {Value(1.0), 1},
        {Value(u"z"_s), -1},
        {held, 3},
        {base::jsonDecode(uR"({"name": "x"})"_s), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(box->itemGetIndex(c.item).toInt(), c.index) << base::textForm(c.item).toStdString();
    // A listData that is no list is accepted when set and refused when searched, so the error
    // surfaces at the later call.
    box->setValue(u"listData"_s, Value(u"abc"_s));
    EXPECT_THROW(box->itemGetIndex(Value(u"a"_s)), ComponentTypeError);
}

TEST(SelectListBox, ACloneSharesTheListAndTheDocumentHoldsACopy) {
    registerComponentFamilies();
    const ComponentRef box = ComponentTypeTable::create(u"SelectListBoxT"_s);
    box->setValue(u"listData"_s, base::jsonDecode(uR"(["a","b"])"_s));
    CloneMap map;
    const ComponentRef copy = box->clone(nullptr, {}, -1, map);
    // Both components hold the same list, not two equal ones, so a change made inside the list
    // through one would show in the other.
    EXPECT_TRUE(copy->getValue(u"listData"_s).identical(box->getValue(u"listData"_s)));
    // The written document gets a list of its own, so later changes to the component's list do not
    // reach a document already made.
    EXPECT_FALSE(box->toJson().get(u"listData").identical(box->getValue(u"listData"_s)));
    EXPECT_TRUE(box->getValue(u"item"_s).isNull());
    EXPECT_TRUE(box->getValue(u"onItemChange"_s).isNull());
    EXPECT_EQ(box->getKeyValueType(ComponentKeyType::function), (KeyValueTypes{{u"onItemChange"_s, u"FunType"_s}}));
}

namespace {

// Builds a group document with further keys appended. The fixed part ends without a comma, so a
// non-empty extra has to begin with one; an empty extra leaves a complete document.
QString formDoc(const QString& extra) {
    return uR"({"componentType":"FormT","componentId":3,"componentAlias":"group","data":"基本信息","remark":"说明",
        "needTitle":true,"needShow":true,"needRemark":true,"titleSize":16.0,"remarkSize":12.0)"_s +
           extra + u"}"_s;
}

bool arrowShows(kit::OffscreenHost& host, const QString& name) {
    for (kit::Element* e : host.findElementsOfType<kit::Icon>()) {
        const auto& icon = static_cast<const kit::Icon&>(e->widget()).props.icon;
        // Compares icon data rather than names, because the widget holds the resolved icon.
        // Widgets without an icon are passed over.
        if (icon && icon == iconDataFromJson(Value(name))) return true;
    }
    return false;
}

} // namespace

// The arrow of a FormT works by itself: it hides and shows the content without running a function.
// The test also follows the hidden state through two changes of needShow, and checks that it is no
// part of the saved document.
TEST(FormView, TheArrowCollapsesTheContentWithoutAnEvent) {
    AppScene scene(formDoc({}));
    auto* tap = scene.lib->define(u"__group_onTap"_s);
    scene.show();
    const QString before = base::jsonEncode(scene.byId(3)->toJson());
    EXPECT_TRUE(shownTexts(scene.host).contains(u"示例标题"_s)) << "an empty group shows the sample row";
    ASSERT_TRUE(arrowShows(scene.host, u"arrow_drop_down"_s));
    // Takes the first icon on the screen, which is the arrow, as the document has no other icon.
    scene.host.tap(boxRect(scene.host.findElementsOfType<kit::Icon>().at(0)).center());
    scene.host.pumpAndSettle();
    EXPECT_FALSE(shownTexts(scene.host).contains(u"示例标题"_s));
    EXPECT_TRUE(arrowShows(scene.host, u"arrow_drop_up"_s));
    // Turning needShow off removes the arrow, and the content comes back with it; otherwise a
    // collapsed group could not be opened again.
    scene.byId(3)->setValue(u"needShow"_s, Value(false));
    deliverRebuilds(scene);
    EXPECT_TRUE(shownTexts(scene.host).contains(u"示例标题"_s)) << "without the arrow the content always shows";
    scene.byId(3)->setValue(u"needShow"_s, Value(true));
    deliverRebuilds(scene);
    EXPECT_FALSE(shownTexts(scene.host).contains(u"示例标题"_s)) << "the flag kept its value through rebuilds";
    EXPECT_TRUE(tap->calls.empty());
    scene.byId(3)->setValue(u"needShow"_s, Value(true));
    // The whole text is compared, so neither the collapse nor the two changes of needShow may
    // leave a trace in the document.
    EXPECT_EQ(base::jsonEncode(scene.byId(3)->toJson()), before);
}

// The remark and the title lie in the same group, but taps on the remark end there even though no
// remark function is defined. A tap on the title passes on to the group's onTap.
TEST(FormView, TheRemarkTakesItsTapsAndTheRestReachesTheGroup) {
    AppScene scene(formDoc({}));
    auto* tap = scene.lib->define(u"__group_onTap"_s);
    scene.show();
    tapText(scene, u"说明"_s);
    EXPECT_TRUE(tap->calls.empty()) << "no remark function, and still the group's event does not run";
    tapText(scene, u"基本信息"_s);
    EXPECT_EQ(tap->calls.size(), 1u);
}

// Setting a key is stricter than reading it from a document, and the keys differ. height and width
// convert, so 120 becomes 120.0 and the text "80.5" becomes 80.5, while titleSize refuses the
// whole number 14. Null is refused for height and for itemWidget.
TEST(Form, ScriptsSetTheSizeFromAnyNumberAndTheFontSizesByCast) {
    registerComponentFamilies();
    const ComponentRef form = ComponentTypeTable::create(u"FormT"_s);
    form->setValue(u"height"_s, Value(120));
    EXPECT_EQ(base::textForm(form->getValue(u"height"_s)), u"120.0"_s);
    form->setValue(u"width"_s, Value(u"80.5"_s));
    EXPECT_EQ(form->getValue(u"width"_s).toDouble(), 80.5);
    EXPECT_THROW(form->setValue(u"height"_s, Value()), ComponentTypeError);
    EXPECT_EQ(form->getValue(u"height"_s).toDouble(), 120.0) << "a refused value keeps the old one";
    EXPECT_THROW(form->setValue(u"titleSize"_s, Value(14)), ComponentTypeError);
    EXPECT_THROW(form->setValue(u"itemWidget"_s, Value()), ComponentTypeError);
    EXPECT_EQ(form->getKeyValueType(ComponentKeyType::function),
              (KeyValueTypes{{u"remarkOnTap"_s, u"function"_s}, {u"onTap"_s, u"function"_s}}));
}

TEST(FormView, ContentCornersFollowTheRadiusOnlyUnderAUniformBorder) {
    struct Case {
        QString border;
        bool round;
    };
    // A border is uniform when its four sides agree. One side of 2 among sides of 1 breaks that,
    // and the content's corner turns square although borderRadius still asks for 10.
    const Case cases[] = {
        {u"null"_s, true}, // a document's missing border reads as four zero-width sides: uniform
        {uR"({"top":1,"right":1,"bottom":1,"left":1,"topColor":4278190080,"rightColor":4278190080,
            "bottomColor":4278190080,"leftColor":4278190080})"_s,
         true},
        {uR"({"top":1,"right":2,"bottom":1,"left":1})"_s, false},
    };
    for (const auto& c : cases) {
        // The margins are null, which reads as zero, so the content reaches the left edge where
        // the pixel is taken. Background and content get clearly different colours to make that
        // one pixel telling.
        AppScene scene(formDoc(uR"(,"outItemColor":4294901760,"outBkgColor":4294967295,"outMargin":null,
            "titleMargin":null,"borderRadius":{"topLeft":10,"topRight":10,"bottomLeft":10,"bottomRight":10},
            "boxBorder":)"_s + c.border));
        scene.show();
        const kit::Rect r = textRect(scene.host, u"示例标题"_s);
        ASSERT_FALSE(r.isEmpty());
        // The content box starts at the left edge, right under the title line; its top left corner pixel is
        // the group's white background when rounded, the content's red when square.
        const double top = r.top - (50 - r.height()) / 2;
        // The text stands in the middle of a row 50 high, so half the spare height above it gives
        // the row's top: a text 20 high at 65 gives 65 - 15 = 50. The sample is then taken half a
        // pixel inside the corner, which a radius of 10 cuts away.
        const QColor corner = scene.host.pixel(0.5, top + 0.5);
        // White has full red and full green, the content's red has no green, so the two channels
        // together tell a rounded corner from a square one.
        EXPECT_EQ(corner.red() == 255 && corner.green() == 255, c.round) << c.border.toStdString();
    }
}

TEST(SelectedItemView, TheChevronAndMarkFollowTheTapFunctionAndInfoIndex) {
    struct Case {
        QString infoIndex;
        bool bound;
        int icons; // chevron plus a mark
        bool chevronVisible;
    };
    // The chevron is counted whether it is visible or not. infoIndex 0 and the unknown 9 add no
    // mark, leaving 1 icon; 1, 3 and null add one, making 2. Visibility depends on the function
    // alone: the one unbound case is the one with a hidden chevron.
    const Case cases[] = {
        {u"0"_s, true, 1, true},    {u"1"_s, true, 2, true}, {u"3"_s, false, 2, false},
        {u"null"_s, true, 2, true}, {u"9"_s, true, 1, true},
    };
    for (const auto& c : cases) {
        AppScene scene(uR"({"componentType":"SelectedItemT","componentId":3,"componentAlias":"city","title":"城市",
            "content":"杭州","textColorLight":false,"maxLines":1,"titleWidthLimit":true,"infoIndex":)"_s +
                       c.infoIndex + u"}"_s);
        RecordingFunction* fn = c.bound ? scene.lib->define(u"__city_onTap"_s) : nullptr;
        scene.show();
        EXPECT_EQ(scene.host.findElementsOfType<kit::Icon>().size(), static_cast<size_t>(c.icons))
            << c.infoIndex.toStdString();
        // The chevron is kept in the tree and hidden through its opacity, so its place in the row
        // stays taken. The first Opacity found is the chevron's.
        const auto fades = scene.host.findElementsOfType<kit::Opacity>();
        ASSERT_FALSE(fades.empty());
        EXPECT_EQ(static_cast<const kit::Opacity&>(fades[0]->widget()).props.opacity > 0, c.chevronVisible);
        tapText(scene, u"杭州"_s);
        if (fn) {
            EXPECT_EQ(fn->calls.size(), 1u);
        }
        // 15 of indent, 60 for the title box and 16 of gap put the content at 91. The
        // two-character title does not change that, because titleWidthLimit fixes the box.
        EXPECT_EQ(textRect(scene.host, u"杭州"_s).left, 15.0 + 60 + 16) << "the title box is 60 wide";
    }
}

namespace {

QString rowDoc(const QString& extra) {
    return uR"({"componentType":"TextFieldItemT","componentId":3,"componentAlias":"phone","title":"手机号",
        "hintText":"","autoFocus":false,"isInputPwd":false,"isClear":false,"titleWidthLimit":true,"tipsText":"")"_s +
           extra + u"}"_s;
}

// Taps the component's middle to give it the focus, then sends the texts one key at a time. The
// key code is 0 and the text alone carries the character. No time is advanced between keys, which
// keeps the typing within one frame.
void typeInto(AppScene& scene, std::int64_t id, const QStringList& keys) {
    scene.host.tap(scene.centre(id));
    scene.host.pump();
    for (const QString& k : keys)
        scene.host.sendKey(0, k);
    scene.host.pump();
}

} // namespace

// Typing "a" and "b" runs the event twice, and each run already reads the new text, "a" and then
// "ab". The event itself passes nothing. Text set by a script takes another path: it reaches the
// controller with the rebuild and runs no event, so a handler that sets data does not call itself.
TEST(TextFieldItemView, EachEditWritesDataBeforeTheEvent) {
    AppScene scene(rowDoc(uR"(,"data":"","infoIndex":0)"_s));
    auto* fn = scene.lib->define(u"__phone_onChange"_s);
    QStringList during;
    fn->onCall = [&](const RecordingFunction::Call& call) {
        during << scene.byId(3)->getValue(u"data"_s).toString();
        EXPECT_TRUE(NoValue::isBlank(call.args[0]));
    };
    scene.show();
    typeInto(scene, 3, {u"a"_s, u"b"_s});
    EXPECT_EQ(during, (QStringList{u"a"_s, u"ab"_s}));
    scene.byId(3)->setValue(u"data"_s, Value(u"x"_s));
    deliverRebuilds(scene);
    EXPECT_EQ(fn->calls.size(), 2u) << "a script's text runs no event";
    EXPECT_EQ(static_cast<TextFieldItemT*>(scene.byId(3))->controller->text(), u"x"_s);
    // Null is refused and the former text stays, so the field has a text to show at any time.
    EXPECT_THROW(scene.byId(3)->setValue(u"data"_s, Value()), ComponentTypeError);
    EXPECT_EQ(scene.byId(3)->getValue(u"data"_s).toString(), u"x"_s);
}

TEST(TextFieldItemView, DigitKeyboardsLetOnlyDigitsIn) {
    struct Case {
        QString keyboard;
        QString typed;
    };
    // phone and number drop the letter, so 1, a, 2 gives 12. decimalNumber does not filter, and
    // neither does an unknown name, which behaves like text here.
    const Case cases[] = {
        {u"phone"_s, u"12"_s}, {u"number"_s, u"12"_s},    {u"decimalNumber"_s, u"1a2"_s},
        {u"text"_s, u"1a2"_s}, {u"nonsense"_s, u"1a2"_s},
    };
    for (const auto& c : cases) {
        AppScene scene(rowDoc(uR"(,"data":"","infoIndex":0,"keyboardType":")"_s + c.keyboard + u"\""_s));
        scene.show();
        typeInto(scene, 3, {u"1"_s, u"a"_s, u"2"_s});
        EXPECT_EQ(scene.byId(3)->getValue(u"data"_s).toString(), c.typed) << c.keyboard.toStdString();
    }
}

// The code button asks the script first. The countdown starts when the function answers true;
// until then a tap runs the request and changes nothing on the screen.
TEST(TextFieldItemView, AGrantedCodeRequestCountsDownThirtySeconds) {
    AppScene scene(rowDoc(uR"(,"data":"","infoIndex":0)"_s));
    auto* fn = scene.lib->define(u"__phone_getVCode"_s);
    scene.show();
    ASSERT_FALSE(textRect(scene.host, u"获取验证码"_s).isEmpty());
    tapText(scene, u"获取验证码"_s);
    EXPECT_EQ(fn->calls.size(), 1u);
    EXPECT_FALSE(textRect(scene.host, u"获取验证码"_s).isEmpty()) << "a refused request leaves the button";

    // From here on the function grants the request. Before this line its default answer counted as
    // a refusal.
    fn->result = Value(true);
    tapText(scene, u"获取验证码"_s);
    EXPECT_FALSE(textRect(scene.host, u"（30 s）"_s).isEmpty());
    scene.host.tap(textRect(scene.host, u"（30 s）"_s).center());
    EXPECT_EQ(fn->calls.size(), 2u) << "the counting button takes no taps";
    scene.host.pump(std::chrono::seconds(1));
    EXPECT_FALSE(textRect(scene.host, u"（29 s）"_s).isEmpty());
    // One second has passed already, so 28 more bring 29 down to 1.
    scene.host.pump(std::chrono::seconds(28));
    EXPECT_FALSE(textRect(scene.host, u"（1 s）"_s).isEmpty());
    // Changing the title forces a rebuild in the middle of the count. A countdown stored in the
    // view's configuration would start again or vanish here.
    scene.byId(3)->setValue(u"title"_s, Value(u"电话"_s));
    deliverRebuilds(scene);
    EXPECT_FALSE(textRect(scene.host, u"（1 s）"_s).isEmpty()) << "the countdown outlasts a rebuild";
    // At the end of the thirtieth second the button comes back directly, without a stop at 0.
    scene.host.pump(std::chrono::seconds(1));
    EXPECT_FALSE(textRect(scene.host, u"获取验证码"_s).isEmpty());
    EXPECT_TRUE(textRect(scene.host, u"（0 s）"_s).isEmpty());

    // A row that leaves the screen while counting stops its ticks.
    tapText(scene, u"获取验证码"_s);
    scene.host.setRoot(kit::make<kit::SizedBox>({}));
    // 31 seconds is longer than a full count, so a tick that survived the removal would have run
    // by then and shown up as an error.
    scene.host.pump(std::chrono::seconds(31));
    EXPECT_TRUE(scene.host.errors().empty());
}

TEST(TextFieldItemView, TheTrailingControlsFollowTheirKeys) {
    struct Case {
        QString extra;
        int icons;
        bool button;
    };
    // The icon counts add up by key. infoIndex 0 and the unknown 7 give no icon, null keeps a
    // slot. With a text in the field, isClear brings an icon of its own, which together with the
    // mark of infoIndex 3 makes 2.
    const Case cases[] = {
        {uR"(,"data":"","infoIndex":0)"_s, 0, false},
        {uR"(,"data":"","infoIndex":null)"_s, 1, false}, // the invisible slot
        {uR"(,"data":"","infoIndex":7)"_s, 0, false},
        {uR"(,"data":"abc","infoIndex":3,"isClear":true)"_s, 2, false},
        {uR"(,"data":"","infoIndex":0,"isClear":true,"isInputPwd":true)"_s, 1, false},
    };
    for (const auto& c : cases) {
        AppScene scene(rowDoc(c.extra));
        scene.show();
        EXPECT_EQ(scene.host.findElementsOfType<kit::Icon>().size(), static_cast<size_t>(c.icons))
            << c.extra.toStdString();
        EXPECT_TRUE(scene.host.errors().empty());
    }
}

// Clearing goes the way of an edit: the controller and data are emptied and the event runs once.
TEST(TextFieldItemView, TheClearIconEmptiesTheFieldAndData) {
    AppScene scene(rowDoc(uR"(,"data":"abc","infoIndex":0,"isClear":true)"_s));
    auto* fn = scene.lib->define(u"__phone_onChange"_s);
    scene.show();
    const auto icons = scene.host.findElementsOfType<kit::Icon>();
    ASSERT_EQ(icons.size(), 1u);
    scene.host.tap(boxRect(icons[0]).center());
    scene.host.pumpAndSettle();
    // Emptying the field does not by itself rebuild the row, and the icon's presence is settled
    // when the row is built.
    EXPECT_TRUE(scene.host.findElementsOfType<kit::Icon>().size() == 1u) << "the icon stays until a rebuild";
    EXPECT_EQ(static_cast<TextFieldItemT*>(scene.byId(3))->controller->text(), QString());
    EXPECT_EQ(scene.byId(3)->getValue(u"data"_s).toString(), QString());
    EXPECT_EQ(fn->calls.size(), 1u);
}

// The row under the design application, with the theme supplied by hand. The code button would run
// a script, and there is none to run while designing.
TEST(TextFieldItemView, InTheDesignAppThereIsNoCodeButton) {
    registerComponentFamilies();
    ComponentRef row = ComponentTypeTable::create(u"TextFieldItemT"_s);
    row->parent = app_edit()->weak_from_this();
    kit::OffscreenHost host({400, 100});
    host.setRoot(kit::make<kit::Theme>({.data = kit::ThemeData::light(), .child = row->builder()}));
    host.pumpAndSettle();
    EXPECT_FALSE(shownTexts(host).contains(u"获取验证码"_s));
}

TEST(SelectedItemView, TheHelpIconOpensOneTipsPopUpUnderTheRow) {
    AppScene scene(uR"({"componentType":"SelectedItemT","componentId":3,"componentAlias":"city","title":"城市",
        "content":"杭州","textColorLight":true,"maxLines":1,"isTips":true,"tipsText":"决定配送门店",
        "titleWidthLimit":true,"infoIndex":0})"_s);
    ComponentRef root = scene.root;
    // The pop-up is drawn by the host's toast service, so the tree has to be wrapped in that
    // service's overlay; without it there would be no layer to show the tips in.
    scene.host.setRoot(scene.host.toasts().overlayBuilder(kit::make<kit::Theme>(
        {.data = kit::ThemeData::light(),
         .child = kit::make<kit::Align>({.alignment = kit::Alignment::topLeft(), .child = root->builder()})})));
    scene.host.pumpAndSettle();
    const kit::Rect row = scene.rect(3);
    kit::Rect help;
    for (kit::Element* e : scene.host.findElementsOfType<kit::Icon>())
        if (static_cast<const kit::Icon&>(e->widget()).props.icon == iconDataFromJson(Value(u"help_outline"_s)))
            help = boxRect(e);
    ASSERT_FALSE(help.isEmpty());
    // The second tap comes while the tips are open. It must not stack another copy, which the
    // count of exactly 1 checks.
    for (int i = 0; i < 2; ++i) {
        scene.host.tap(help.center());
        scene.host.pumpAndSettle();
    }
    EXPECT_EQ(shownTexts(scene.host).count(u"决定配送门店"_s), 1) << "one pop-up at a time";
    const kit::Rect tips = textRect(scene.host, u"决定配送门店"_s);
    EXPECT_GE(tips.top, row.bottom) << "below the row";
    EXPECT_LT(tips.left, row.left + 10) << "from its left edge";
    // Leaves a picture in the temporary directory for a person to look at; no check depends on it.
    scene.host.image().save(QDir::temp().filePath(u"selected_item_tips.png"_s));
    scene.host.tap({390, 290});
    scene.host.pumpAndSettle();
    EXPECT_FALSE(shownTexts(scene.host).contains(u"决定配送门店"_s)) << "a tap outside closes it";
}

namespace {

// Builds a multiple-choice document around a list given as JSON text. single sets enableOneSelect,
// which turns the box into one with a single choice.
QString multipleDoc(const QString& listData, bool single = false) {
    return uR"({"componentType":"SelectListBoxMultipleT","componentId":3,"componentAlias":"tags","listData":)"_s +
           listData + uR"(,"titleKey":"name","enableAll":true,"enableOneSelect":)"_s +
           (single ? u"true"_s : u"false"_s) +
           uR"(,"selectTextColor":4294967295,"selectBackGroundColor":4284790262,"unSelectTextColor":4278190080,
           "unSelectBackGroundColor":1308622847})"_s;
}

} // namespace

TEST(SelectListBoxMultipleView, TapsKeepPositionsInTheOrderChosen) {
    struct Case {
        QString listData;
        bool single;
        QStringList taps;
        QString index;
    };
    // index records positions in the order they were tapped: c then a gives [2, 0]. Select-all
    // keeps what is chosen and appends the rest, so b first gives [1, 0, 2], and a second press
    // empties the list. Tapping a chosen entry removes it, but in single mode it stays, so b twice
    // is still [1]. Equal texts are separate entries: the first "a" gives [0] and leaves position
    // 2 alone. Without a list the placeholder counts as position 0.
    const Case cases[] = {
        {uR"(["a","b","c"])"_s, false, {u"c"_s, u"a"_s}, u"[2, 0]"_s},
        {uR"(["a","b","c"])"_s, false, {u"b"_s, u"全选"_s}, u"[1, 0, 2]"_s},
        {uR"(["a","b","c"])"_s, false, {u"b"_s, u"全选"_s, u"全选"_s}, u"[]"_s},
        {uR"(["a","b","c"])"_s, false, {u"a"_s, u"b"_s, u"a"_s}, u"[1]"_s},
        {uR"(["a","b","c"])"_s, true, {u"a"_s, u"b"_s}, u"[1]"_s},
        {uR"(["a","b","c"])"_s, true, {u"a"_s, u"b"_s, u"b"_s}, u"[1]"_s},
        {uR"(["a","b","a"])"_s, false, {u"a"_s}, u"[0]"_s},
        {u"null"_s, false, {u"无"_s}, u"[0]"_s},
    };
    for (const auto& c : cases) {
        AppScene scene(multipleDoc(c.listData, c.single));
        auto* fn = scene.lib->define(u"__tags_onItemChange"_s);
        scene.show();
        // Selecting everything makes no sense with a single choice, so that button is missing
        // there.
        EXPECT_EQ(shownTexts(scene.host).contains(u"全选"_s), !c.single);
        for (const QString& t : c.taps)
            tapText(scene, t);
        EXPECT_EQ(base::textForm(scene.byId(3)->getValue(u"index"_s)), c.index) << c.taps.join(u',').toStdString();
        // This includes the second tap on b in single mode, which leaves the selection as it was.
        EXPECT_EQ(fn->calls.size(), static_cast<size_t>(c.taps.size())) << "the event runs after every tap";
    }
}

TEST(SelectListBoxMultiple, ScriptsSelectAllAndReadTheChosenEntries) {
    AppScene scene(multipleDoc(uR"([{"name":"x"},{"name":"y"},{"name":"z"},{"name":"w"}])"_s));
    auto* fn = scene.lib->define(u"__tags_onItemChange"_s);
    scene.show();
    tapText(scene, u"z"_s);
    tapText(scene, u"x"_s);
    Component* c = scene.byId(3);
    const auto methods = c->getExtendedMethodList();
    // With a key name the method returns that key's value from each chosen entry, without one the
    // whole entries. Both follow the order of choosing: z was tapped before x, so it comes first
    // although x stands earlier in the list.
    const Value names = methods.value(u"getSelectItem"_s).fun->call(std::vector<Value>{Value(u"name"_s)}, nullptr);
    EXPECT_EQ(base::textForm(names), u"[z, x]"_s);
    EXPECT_EQ(base::textForm(methods.value(u"getSelectItem"_s).fun->call({}, nullptr)), u"[{name: z}, {name: x}]"_s);
    methods.value(u"selectAll"_s).fun->call({}, nullptr);
    deliverRebuilds(scene);
    // The script method writes the positions in list order, dropping the former order [2, 0]. The
    // button in the view behaves differently, as it keeps the earlier choice in front.
    EXPECT_EQ(base::textForm(c->getValue(u"index"_s)), u"[0, 1, 2, 3]"_s);
    // Two taps and one selectAll make 3, so the method runs the event as well.
    EXPECT_EQ(fn->calls.size(), 3u);
    c->setValue(u"listData"_s, base::jsonDecode(uR"(["p","q"])"_s));
    EXPECT_EQ(base::textForm(c->getValue(u"index"_s)), u"[]"_s) << "new entries drop the selection";
    // setValue does not check positions against the list. 7 lies beyond the two entries and "x" is
    // no position; the view ignores both, but getSelectItem throws on them, so a script has to
    // expect that.
    c->setValue(u"index"_s, base::jsonDecode(uR"([7, "x"])"_s));
    deliverRebuilds(scene);
    EXPECT_TRUE(scene.host.errors().empty()) << "positions that fit nothing select nothing";
    EXPECT_THROW(methods.value(u"getSelectItem"_s).fun->call({}, nullptr), std::exception);
}

namespace {

QString searchDoc(const QString& extra) {
    return uR"({"componentType":"SearchBoxT","componentId":3,"componentAlias":"find","hintText":"搜索商品")"_s + extra +
           u"}"_s;
}

int iconsNamed(kit::OffscreenHost& host, const QString& name) {
    int n = 0;
    for (kit::Element* e : host.findElementsOfType<kit::Icon>())
        if (static_cast<const kit::Icon&>(e->widget()).props.icon == iconDataFromJson(Value(name))) ++n;
    return n;
}

// A missing icon is reported without ending the test, and the returned origin sends the caller's
// tap to the upper left corner.
kit::Offset iconCentre(kit::OffscreenHost& host, const QString& name) {
    for (kit::Element* e : host.findElementsOfType<kit::Icon>())
        if (static_cast<const kit::Icon&>(e->widget()).props.icon == iconDataFromJson(Value(name)))
            return boxRect(e).center();
    ADD_FAILURE() << name.toStdString() << " is not shown";
    return {};
}

QStringList argumentsOf(const RecordingFunction* fn) {
    QStringList out;
    for (const auto& call : fn->calls)
        out << call.args[0].toString();
    return out;
}

} // namespace

// The first text is reported at once and opens a period of 600 ms, in which later texts are held
// back. At its end the newest goes out. Here a, b and c arrive 60 ms apart, so a is reported alone
// and b is skipped in favour of abc.
TEST(SearchBoxView, TypingIsReportedAtMostOncePer600Milliseconds) {
    AppScene scene(searchDoc(uR"(,"data":"","showDentifyIcon":true)"_s));
    auto* changed = scene.lib->define(u"__find_onChange"_s);
    scene.show();
    scene.host.pump(std::chrono::seconds(1));
    scene.host.tap(scene.centre(3));
    scene.host.pump();
    for (const QString& ch : {u"a"_s, u"b"_s, u"c"_s}) {
        scene.host.sendKey(0, ch);
        scene.host.pump(std::chrono::milliseconds(60));
    }
    EXPECT_EQ(argumentsOf(changed), (QStringList{u"a"_s})) << "the first text goes at once";
    // Together with the 60 ms after each key this passes the end of the period.
    scene.host.pump(std::chrono::milliseconds(700));
    EXPECT_EQ(argumentsOf(changed), (QStringList{u"a"_s, u"abc"_s})) << "then only the newest";
    EXPECT_EQ(scene.byId(3)->getValue(u"data"_s).toString(), u"abc"_s);

    // Typed and taken back within the period: the newest text is the one reported last.
    scene.host.sendKey(0, u"d"_s);
    scene.host.sendKey(Qt::Key_Backspace);
    scene.host.pump(std::chrono::seconds(2));
    EXPECT_EQ(changed->calls.size(), 2u);
}

// The three ways to search pass the text to onSearch without waiting: the check icon, the return
// key and the clear icon, the last with an empty text. The field is read-only, which stops typing
// but neither focus nor clearing.
TEST(SearchBoxView, SubmitCheckAndClearReportAtOnce) {
    AppScene scene(searchDoc(uR"(,"data":"牛奶","readOnly":true,"showDentifyIcon":true)"_s));
    auto* search = scene.lib->define(u"__find_onSearch"_s);
    scene.show();
    EXPECT_EQ(iconsNamed(scene.host, u"clear"_s), 1) << "a text from the document shows the clear icon at once";
    EXPECT_EQ(iconsNamed(scene.host, u"check"_s), 0) << "no check icon without the focus";
    // Brings the focus, which the check icon needs in order to appear.
    scene.host.tap(scene.centre(3));
    scene.host.pumpAndSettle();
    ASSERT_EQ(iconsNamed(scene.host, u"check"_s), 1);
    scene.host.tap(iconCentre(scene.host, u"check"_s));
    scene.host.pumpAndSettle();
    scene.host.sendKey(Qt::Key_Return);
    scene.host.pumpAndSettle();
    scene.host.tap(iconCentre(scene.host, u"clear"_s));
    scene.host.pumpAndSettle();
    EXPECT_EQ(argumentsOf(search), (QStringList{u"牛奶"_s, u"牛奶"_s, u""_s}));
    EXPECT_EQ(scene.byId(3)->getValue(u"data"_s).toString(), QString()) << "cleared, also when read-only";
    EXPECT_EQ(iconsNamed(scene.host, u"clear"_s), 0);
}

// No function is defined, so this shows what the box does by itself: typed text reaches data and
// the clear icon appears, while the check icon stays away even with the focus, since
// showDentifyIcon is false.
TEST(SearchBoxView, WithoutTheCheckIconOrAnyFunction) {
    AppScene scene(searchDoc(uR"(,"data":"","showDentifyIcon":false)"_s));
    scene.show();
    scene.host.tap(scene.centre(3));
    scene.host.pump();
    scene.host.sendKey(0, u"x"_s);
    scene.host.pump(std::chrono::seconds(1));
    EXPECT_EQ(iconsNamed(scene.host, u"check"_s), 0);
    EXPECT_EQ(iconsNamed(scene.host, u"clear"_s), 1);
    EXPECT_EQ(scene.byId(3)->getValue(u"data"_s).toString(), u"x"_s);
    scene.byId(3)->setValue(u"data"_s, Value(u"新的"_s));
    deliverRebuilds(scene);
    const auto fields = scene.host.findElementsOfType<kit::TextField>();
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(static_cast<const kit::TextField&>(fields[0]->widget()).props.controller->text(), u"新的"_s)
        << "a script's text shows after the rebuild";
    // The view goes while a report would be due: nothing runs after it.
    scene.host.setRoot(kit::make<kit::SizedBox>({}));
    scene.host.pump(std::chrono::seconds(2));
    EXPECT_TRUE(scene.host.errors().empty());
}

namespace {

QString form2Doc(const QString& extra) {
    return uR"({"componentType":"FormM2T","componentId":3,"componentAlias":"more","data":"更多设置","remark":"说明",
        "needTitle":true,"needRemark":true,"iconSize":25.0,"titleSize":16.0,"remarkSize":12.0)"_s +
           extra + u"}"_s;
}

} // namespace

// Unlike FormT, this group does not collapse by itself. Its arrow runs onChangeShow and leaves it
// to the script to change isShowItem, which is a saved key. The test begins without a function to
// show that the arrow alone moves nothing.
TEST(FormM2View, TheArrowOnlyReportsAndTheScriptCollapses) {
    AppScene scene(form2Doc(uR"(,"needShow":true,"isShowItem":true)"_s));
    scene.show();
    scene.host.tap(iconCentre(scene.host, u"arrow_drop_down"_s));
    deliverRebuilds(scene);
    EXPECT_TRUE(shownTexts(scene.host).contains(u"示例标题"_s)) << "no function: nothing changes";

    auto* show = scene.lib->define(u"__more_onChangeShow"_s);
    auto* line = scene.lib->define(u"__more_onTitleLine"_s);
    auto* tap = scene.lib->define(u"__more_onTap"_s);
    Component* form = scene.byId(3);
    // Plays the part of the script by flipping isShowItem. The plain pointer is fine, as the scene
    // holds the component for the whole test.
    show->onCall = [form](const RecordingFunction::Call&) {
        form->setValue(u"isShowItem"_s, Value(!form->getValue(u"isShowItem"_s).toBool()));
    };
    // The functions were defined after the view had been built, so a rebuild is asked for before
    // the arrow is pressed again.
    form->update();
    deliverRebuilds(scene);
    scene.host.tap(iconCentre(scene.host, u"arrow_drop_down"_s));
    deliverRebuilds(scene);
    EXPECT_FALSE(shownTexts(scene.host).contains(u"示例标题"_s));
    EXPECT_EQ(iconsNamed(scene.host, u"arrow_drop_up"_s), 1);
    EXPECT_FALSE(form->toJson().get(u"isShowItem").toBool());
    EXPECT_TRUE(line->calls.empty() && tap->calls.empty())
        << "the arrow's press reaches neither the line nor the group";

    tapText(scene, u"更多设置"_s);
    EXPECT_EQ(line->calls.size(), 1u);
    EXPECT_TRUE(tap->calls.empty()) << "the title line never reaches the group's event";
    // Opens the group again, because the content has to be on the screen for the next tap. A tap
    // on the content does reach the group's onTap.
    scene.host.tap(iconCentre(scene.host, u"arrow_drop_up"_s));
    deliverRebuilds(scene);
    tapText(scene, u"示例标题"_s);
    EXPECT_EQ(tap->calls.size(), 1u);
}

// isShowItem is false, yet the content shows, because needShow is false as well and there is no
// arrow to open the group with.
TEST(FormM2View, WithoutTheArrowTheContentAlwaysShows) {
    AppScene scene(form2Doc(uR"(,"needShow":false,"isShowItem":false,
        "rightChild":{"componentType":"TextT","componentId":4,"data":"编辑"})"_s));
    scene.show();
    EXPECT_TRUE(shownTexts(scene.host).contains(u"示例标题"_s));
    EXPECT_EQ(iconsNamed(scene.host, u"arrow_drop_down"_s) + iconsNamed(scene.host, u"arrow_drop_up"_s), 0);
    EXPECT_GT(textRect(scene.host, u"编辑"_s).left, textRect(scene.host, u"说明"_s).right + 100)
        << "the right child stands at the end of the line";
    // height of this type takes no whole number, where FormT would turn the same 120 into 120.0.
    EXPECT_THROW(scene.byId(3)->setValue(u"height"_s, Value(120)), ComponentTypeError);
}

namespace {

QString dateDoc(const QString& extra) {
    return uR"({"componentType":"DateTimeSelectT","componentId":3,"componentAlias":"when","startTips":"开始",
        "endTips":"结束","quickOptionList":["今天","昨天","本周","上周"])"_s +
           extra + u"}"_s;
}

bool chipSelected(kit::OffscreenHost& host, const QString& label) {
    for (kit::Element* e : host.findElementsOfType<kit::ChoiceChip>()) {
        const auto& p = static_cast<const kit::ChoiceChip&>(e->widget()).props;
        // The label is a plain widget pointer, so it is checked for null first. The cast relies on
        // the chips being labelled with Text widgets.
        if (p.label && static_cast<const kit::Text&>(*p.label).props.data == label) return p.selected;
    }
    ADD_FAILURE() << label.toStdString() << " is no chip";
    return false;
}

// Today as the scene's clock has it.
QDate clockToday() {
    // Goes through the scene's clock and not the system's, so the expected day is the one the
    // component works with.
    return QDateTime::fromMSecsSinceEpoch(base::currentClock().nowMs()).date();
}

QString dateText(Component* c, const QString& key) {
    return base::textForm(c->getValue(key));
}

} // namespace

TEST(DateTimeSelectView, WhatShowsForEachSetting) {
    struct Case {
        QString extra;
        QStringList shown;
    };
    const QString none = u"未选择"_s;
    // The whole screen is compared, in order. The quick bar goes with day ranges: it is missing
    // for times and when selectRange is false. A missing dateTimeType still brings the bar, but
    // its startData shows as not chosen. With both onlyShowQuickSelectBar set and
    // showQuickSelectBar off, nothing is left to show.
    const Case cases[] = {
        {uR"(,"selectRange":true,"showQuickSelectBar":true,"dateTimeType":"date")"_s,
         {u"今天"_s, u"昨天"_s, u"本周"_s, u"上周"_s, u"开始"_s, none, u"结束"_s, none}},
        {uR"(,"selectRange":true,"showQuickSelectBar":true,"dateTimeType":"time")"_s,
         {u"开始"_s, none, u"结束"_s, none}},
        {uR"(,"selectRange":false,"showQuickSelectBar":true,"dateTimeType":"date")"_s, {none}},
        {uR"(,"selectRange":true,"showQuickSelectBar":false,"onlyShowQuickSelectBar":true,"dateTimeType":"date")"_s,
         {}},
        {uR"(,"selectRange":true,"showQuickSelectBar":true,"dateTimeType":null,"startData":"2024-02-29")"_s,
         {u"今天"_s, u"昨天"_s, u"本周"_s, u"上周"_s, u"开始"_s, none, u"结束"_s, none}},
    };
    for (const auto& c : cases) {
        AppScene scene(dateDoc(c.extra));
        scene.show();
        EXPECT_EQ(shownTexts(scene.host), c.shown) << c.extra.toStdString();
    }
}

TEST(DateTimeSelectView, OptionsAreNormalisedIntoTheComponentsOwnList) {
    AppScene scene(uR"({"componentType":"DateTimeSelectT","componentId":3,"selectRange":true,
        "showQuickSelectBar":true,"dateTimeType":"date","quickOptionList":["上周","今天","明天","今天"]})"_s);
    scene.show();
    EXPECT_EQ(shownTexts(scene.host).mid(0, 2), (QStringList{u"今天"_s, u"上周"_s}));
    // The list is rewritten in the component, not just in the view: 明天 is no known name and goes,
    // the second 今天 goes, and 今天 moves ahead of 上周.
    EXPECT_EQ(base::textForm(scene.byId(3)->getValue(u"quickOptionList"_s)), u"[今天, 上周]"_s);
}

TEST(DateTimeSelectView, ANamedRangeIsWrittenBeforeTheEventAndShowsSelected) {
    AppScene scene(dateDoc(uR"(,"selectRange":true,"showQuickSelectBar":true,"dateTimeType":"date")"_s));
    auto* fn = scene.lib->define(u"__when_onDateTimeChange"_s);
    QStringList during;
    fn->onCall = [&](const RecordingFunction::Call& call) {
        // Reads the end of the range inside the event. The end is the later half of the range, so
        // finding it there shows that the range is complete before the script runs.
        during << dateText(scene.byId(3), u"endData"_s);
        EXPECT_TRUE(NoValue::isBlank(call.args[0]));
    };
    scene.show();
    EXPECT_FALSE(chipSelected(scene.host, u"今天"_s));
    tapText(scene, u"今天"_s);
    deliverRebuilds(scene);
    const QString today = clockToday().toString(u"yyyy-MM-dd"_s);
    EXPECT_EQ(dateText(scene.byId(3), u"startData"_s), today + u" 00:00:00.000"_s);
    // A single day runs from midnight to 23:59:59 of the same day, not to the next midnight.
    EXPECT_EQ(during, (QStringList{today + u" 23:59:59.000"_s}));
    EXPECT_TRUE(chipSelected(scene.host, u"今天"_s));
    EXPECT_FALSE(chipSelected(scene.host, u"昨天"_s));
    EXPECT_TRUE(shownTexts(scene.host).contains(today)) << "the buttons show the picked days";
}

TEST(DateTimeSelect, SetRangeWritesAnyNamedRangeWithoutTheEvent) {
    AppScene scene(dateDoc(uR"(,"dateTimeType":"date")"_s));
    auto* fn = scene.lib->define(u"__when_onDateTimeChange"_s);
    auto* c = static_cast<DateTimeSelectT*>(scene.byId(3));
    const auto setRange = c->getExtendedMethodList().value(u"setRange"_s).fun;
    // 本月 is not among this document's quick options, so the method knows more names than the bar
    // offers. In February 2024 it would give the 1st at 00:00:00 to the 29th at 23:59:59.
    setRange->call(std::vector<Value>{Value(u"本月"_s)}, nullptr);
    const QDate today = clockToday();
    EXPECT_EQ(c->startData, QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0)));
    EXPECT_EQ(c->endData, QDateTime(QDate(today.year(), today.month(), today.daysInMonth()), QTime(23, 59, 59)));
    EXPECT_TRUE(fn->calls.empty());
    const auto before = c->startData;
    // An unknown name throws before anything is written, so the former range stays whole.
    EXPECT_THROW(setRange->call(std::vector<Value>{Value(u"明天"_s)}, nullptr), std::exception);
    EXPECT_EQ(c->startData, before);
    EXPECT_THROW(c->setValue(u"startData"_s, Value(u"2024-01-01"_s)), ComponentTypeError) << "texts are no dates";
}

// Writes a component to text, reads it back and expects the same moments. How much is written
// depends on dateTimeType, so reading has to restore what was left out.
TEST(DateTimeSelect, SavedValuesReadBackAsTheyWere) {
    registerComponentFamilies();
    struct Case {
        QString type;
        QDateTime start;
        QDateTime end;
        QString savedEnd;
    };
    // A day is saved without a time: the end 2024-02-29 23:59:59 is written as 2024-02-29, and
    // reading has to put 23:59:59 back, or the range would shrink to nothing. A time is saved
    // without its day and comes back on 1970-01-01. dateTime keeps both parts down to the second.
    const Case cases[] = {
        {u"date"_s, QDateTime(QDate(2024, 2, 29), QTime(0, 0)), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)),
         u"2024-02-29"_s},
        {u"dateTime"_s, QDateTime(QDate(2024, 2, 29), QTime(8, 30)), QDateTime(QDate(2024, 3, 1), QTime(18, 0, 59)),
         u"2024-03-01 18:00:59"_s},
        {u"time"_s, QDateTime(QDate(1970, 1, 1), QTime(8, 30)), QDateTime(QDate(1970, 1, 1), QTime(18, 0, 59)),
         u"18:00:59"_s},
    };
    for (const auto& c : cases) {
        auto d = std::static_pointer_cast<DateTimeSelectT>(ComponentTypeTable::create(u"DateTimeSelectT"_s));
        d->setValue(u"dateTimeType"_s, Value(c.type));
        // The fields are set directly, because setValue refuses texts and the test wants exact
        // moments.
        d->startData = c.start;
        d->endData = c.end;
        const Value json = d->toJson();
        EXPECT_EQ(json.get(u"endData").toString(), c.savedEnd);
        auto back = std::static_pointer_cast<DateTimeSelectT>(
            Component::parseJson(nullptr, base::jsonDecode(base::jsonEncode(json)), nullptr, {}));
        EXPECT_EQ(back->startData, c.start) << c.type.toStdString();
        EXPECT_EQ(back->endData, c.end) << c.type.toStdString() << " a saved range keeps its width";
    }
}

// Cancelling leaves startData null and runs no event. Confirming without choosing a day takes the
// day the picker opened on, which is today at midnight, and runs the event once.
TEST(DateTimeSelectView, ACancelledPickerChoosesNothing) {
    AppScene scene(dateDoc(uR"(,"selectRange":true,"showQuickSelectBar":false,"dateTimeType":"date")"_s), {400, 720});
    auto* fn = scene.lib->define(u"__when_onDateTimeChange"_s);
    showInFrame(scene);
    // Both ends of the range read 未选择; the first one found belongs to the start.
    tapText(scene, u"未选择"_s);
    ASSERT_FALSE(textRect(scene.host, u"CANCEL"_s).isEmpty()) << "the date picker is open";
    tapText(scene, u"CANCEL"_s);
    deliverRebuilds(scene);
    EXPECT_TRUE(scene.byId(3)->getValue(u"startData"_s).isNull());
    EXPECT_TRUE(fn->calls.empty());
    tapText(scene, u"未选择"_s);
    tapText(scene, u"OK"_s);
    deliverRebuilds(scene);
    EXPECT_EQ(dateText(scene.byId(3), u"startData"_s), clockToday().toString(u"yyyy-MM-dd"_s) + u" 00:00:00.000"_s);
    EXPECT_EQ(fn->calls.size(), 1u);
}

TEST(TextFieldItemView, RequestsThatAnswerLateStartOneCountdownAndNoneAfterTheRowHasGone) {
    {
        AppScene scene(rowDoc(uR"(,"data":"","infoIndex":0)"_s));
        auto* fn = scene.lib->define(u"__phone_getVCode"_s);
        // Makes the function answer later: its calls stay open until complete is called on this
        // completer.
        fn->pending = base::Completer<Value>();
        scene.show();
        tapText(scene, u"获取验证码"_s);
        // No countdown has begun while the answer is pending, so the button is still there and
        // asks a second time.
        tapText(scene, u"获取验证码"_s);
        ASSERT_EQ(fn->calls.size(), 2u) << "the button takes taps while the request runs";
        fn->pending->complete(Value(true));
        scene.host.pumpAndSettle();
        // One countdown gives 30 - 10 = 20. Two running side by side would have taken 20 off and
        // left 10.
        scene.host.pump(std::chrono::seconds(10));
        EXPECT_FALSE(textRect(scene.host, u"（20 s）"_s).isEmpty()) << "one tick a second, not two";
    }
    {
        AppScene scene(rowDoc(uR"(,"data":"","infoIndex":0)"_s));
        auto* fn = scene.lib->define(u"__phone_getVCode"_s);
        fn->pending = base::Completer<Value>();
        scene.show();
        tapText(scene, u"获取验证码"_s);
        // Removes the row between the request and its answer, so the late true arrives with no row
        // left to count down in.
        scene.host.setRoot(kit::make<kit::SizedBox>({}));
        scene.host.pumpAndSettle();
        fn->pending->complete(Value(true));
        scene.host.pump(std::chrono::seconds(31));
        EXPECT_TRUE(scene.host.errors().empty()) << "a late answer touches no removed row";
    }
}
