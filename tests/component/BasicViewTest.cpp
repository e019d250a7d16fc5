// The gesture detector, buttons, texts, icon and text field as a user meets them: shown in an application whose
// script functions record their calls, touched through the offscreen host.
#include "ComponentScriptStub.h"

#include "base/TextForm.h"
#include "component/widget/EventCallbacks.h"
#include "component/widget/TextFieldT.h"
#include "component/widget/TextT.h"
#include "engine/ComponentTree.h"
#include "engine/ComponentTypeTable.h"
#include "engine/EditingEnvironmentType.h"
#include "engine/NoValue.h"
#include "kit/gestures/Recognizers.h"
#include "kit/material/Buttons.h"
#include "kit/navigation/Localizations.h"
#include "kit/rendering/RenderObject.h"
#include "kit/rendering/Semantics.h"
#include "kit/scroll/ScrollView.h"
#include "kit/text/TextEditing.h"
#include "kit/widgets/AutoSizeText.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Text.h"
#include "platform/Services.h"
#include "support/ShownTexts.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;
using component_test::AppScene;
using kit::Offset;

namespace {

// The alias "pad" is what the tests bind to: a function named __pad_ plus the event, such as
// __pad_onTap, serves component 10. The gestures aim at the centre of component 11, 100 from each
// side of the box, so a drag of 80 stays on it.
QString gestureDoc() {
    return uR"({"componentType":"GestureDetectorT","componentId":10,"componentAlias":"pad","child":
        {"componentType":"ContainerT","componentId":11,"width":200.0,"height":200.0,"color":4293980400}})"_s;
}

// The type name of a recorded argument: a toolkit record, or "" for none.
QString argumentType(const Value& v) {
    // Blank and null are sorted out first, so an event without details compares equal to the empty
    // string in its case. Another plain value is turned into its text, so that an unexpected
    // argument shows itself in the failed comparison.
    if (NoValue::isBlank(v) || v.isNull()) return {};
    return v.isObject() ? v.asObject()->typeName() : base::textForm(v);
}

// The hold decides which gesture this is: the callers pass 50 ms for a tap and 700 ms for a long
// press. The pump has to stand between down and up, so that the time passes while the button is
// still pressed.
void pressFor(kit::OffscreenHost& h, Offset at, int buttons, std::chrono::milliseconds hold) {
    h.pointerDown(at, 1, kit::PointerDeviceKind::mouse, buttons);
    h.pump(hold);
    h.pointerUp();
}

} // namespace

// Each case gets its own scene with one function defined, so calls left from one event cannot
// count for the next. One act serves several events: the same tap is used for onTapDown, onTapUp
// and onTap.
TEST(GestureDetectorView, EveryFamilyRunsItsFunction) {
    using Act = std::function<void(kit::OffscreenHost&, Offset)>;
    const Act tap = [](kit::OffscreenHost& h, Offset at) { h.tap(at); };
    const Act secondary = [](kit::OffscreenHost& h, Offset at) {
        pressFor(h, at, kit::kSecondaryButton, std::chrono::milliseconds(50));
    };
    const Act tertiary = [](kit::OffscreenHost& h, Offset at) {
        pressFor(h, at, kit::kTertiaryButton, std::chrono::milliseconds(50));
    };
    const Act doubleTap = [](kit::OffscreenHost& h, Offset at) {
        h.tap(at);
        h.pump(std::chrono::milliseconds(80));
        h.tap(at);
    };
    const Act longPress = [](kit::OffscreenHost& h, Offset at) {
        pressFor(h, at, kit::kPrimaryButton, std::chrono::milliseconds(700));
    };
    const Act secondaryLong = [](kit::OffscreenHost& h, Offset at) {
        pressFor(h, at, kit::kSecondaryButton, std::chrono::milliseconds(700));
    };
    const Act down = [](kit::OffscreenHost& h, Offset at) { h.drag(at, {0, 80}); };
    const Act across = [](kit::OffscreenHost& h, Offset at) { h.drag(at, {80, 0}); };
    const Act diagonal = [](kit::OffscreenHost& h, Offset at) { h.drag(at, {60, 60}); };
    // Two pointers, told apart by the ids 1 and 2, start 20 to the left and right of the point, 40
    // apart. Step i puts each 20 + 10 * i away, so after the fifth they are 70 out and 140 apart,
    // 3.5 times the start. Both go down before the first move, or the movement would begin as that
    // of a single pointer.
    const Act pinch = [](kit::OffscreenHost& h, Offset at) {
        h.pointerDown(at - Offset{20, 0}, 1);
        h.pointerDown(at + Offset{20, 0}, 2);
        for (int i = 1; i <= 5; ++i) {
            h.pointerMove(at - Offset{20.0 + 10 * i, 0}, 1);
            h.pointerMove(at + Offset{20.0 + 10 * i, 0}, 2);
        }
        h.pointerUp(1);
        h.pointerUp(2);
    };
    struct Case {
        QString event;
        Act act;
        QString argument;
    };
    const Case cases[] = {
        {u"onTapDown"_s, tap, u"TapDownDetails"_s},
        {u"onTapUp"_s, tap, u"TapUpDetails"_s},
        {u"onTap"_s, tap, {}},
        {u"onSecondaryTap"_s, secondary, {}},
        {u"onSecondaryTapDown"_s, secondary, u"TapDownDetails"_s},
        {u"onSecondaryTapUp"_s, secondary, u"TapUpDetails"_s},
        {u"onTertiaryTapDown"_s, tertiary, u"TapDownDetails"_s},
        {u"onTertiaryTapUp"_s, tertiary, u"TapUpDetails"_s},
        {u"onDoubleTap"_s, doubleTap, {}},
        {u"onLongPress"_s, longPress, {}},
        {u"onLongPressStart"_s, longPress, u"LongPressStartDetails"_s},
        {u"onLongPressEnd"_s, longPress, u"LongPressEndDetails"_s},
        {u"onSecondaryLongPress"_s, secondaryLong, {}},
        {u"onVerticalDragStart"_s, down, u"DragStartDetails"_s},
        {u"onVerticalDragEnd"_s, down, u"DragEndDetails"_s},
        {u"onHorizontalDragUpdate"_s, across, u"DragUpdateDetails"_s},
        {u"onPanDown"_s, diagonal, u"DragDownDetails"_s},
        {u"onPanEnd"_s, diagonal, u"DragEndDetails"_s},
        {u"onScaleStart"_s, pinch, u"ScaleStartDetails"_s},
        {u"onScaleUpdate"_s, pinch, u"ScaleUpdateDetails"_s},
    };
    for (const auto& c : cases) {
        AppScene scene(gestureDoc());
        // The function is defined before show(), so that it is already there when the detector is
        // first built.
        auto* fn = scene.lib->define(u"__pad_"_s + c.event);
        scene.show();
        c.act(scene.host, scene.centre(11));
        scene.host.pump(std::chrono::milliseconds(400));
        // This has to stop the test, because the next line reads the first call. The number of
        // calls is left open, since an update event can run once for each move.
        ASSERT_FALSE(fn->calls.empty()) << c.event.toStdString();
        EXPECT_EQ(argumentType(fn->calls.front().args[0]), c.argument) << c.event.toStdString();
    }
}

TEST(GestureDetectorView, ABoxThatDrawsNothingStillTakesTapsOverItsArea) {
    struct Case {
        const char* name;
        QString box;
        bool cornerTaken;
    };
    // The second tap lands at (2, 2) in the box. With a radius of 40 the corner's arc has its
    // centre at (40, 40), about 53.7 from that point, so the tap falls outside the rounded shape.
    // With square corners the same point belongs to the box.
    const Case cases[] = {
        {"neither fill nor border", uR"("width":200.0,"height":100.0)"_s, true},
        {"no fill, rounded corners", uR"("width":200.0,"height":100.0,"borderRadius":{"topLeft":40,"topRight":40,
            "bottomLeft":40,"bottomRight":40})"_s,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppScene scene(uR"({"componentType":"GestureDetectorT","componentId":10,"componentAlias":"pad","child":
            {"componentType":"ContainerT","componentId":11,)"_s +
                       c.box + u"}}"_s);
        auto* tapped = scene.lib->define(u"__pad_onTap"_s);
        scene.show();
        scene.host.tap(scene.centre(11));
        scene.host.pump(std::chrono::milliseconds(400));
        EXPECT_EQ(tapped->calls.size(), 1u) << "the middle of the box";
        // The count runs on over both taps: a corner that is taken gives 2, one that is missed
        // leaves the 1 from the middle.
        scene.host.tap(scene.rect(11).topLeft() + Offset{2, 2});
        scene.host.pump(std::chrono::milliseconds(400));
        EXPECT_EQ(tapped->calls.size(), c.cornerTaken ? 2u : 1u) << "the corner of the box";
    }
}

TEST(GestureDetectorView, OnlyBoundFamiliesCompeteSoAListAroundStillScrolls) {
    AppScene scene(gestureDoc());
    // With onTap as the sole bound event the detector brings no drag recognizer into the arena,
    // which leaves the vertical drag to the list. Binding a vertical drag or pan event here as
    // well would make the two compete for it.
    auto* tapped = scene.lib->define(u"__pad_onTap"_s);
    // The view's one arena (the host's, which outlives the tree), so that the list and the detector compete.
    kit::ViewGestures& gestures = scene.host.services().gestures();
    auto controller = std::make_shared<kit::ScrollController>();
    // The tree is put up by hand in place of show(), because the detector has to sit inside a
    // list. The box of 1000 below the pad of 200 gives the list something to scroll.
    scene.host.setRoot(kit::make<kit::GestureArenaScope>(
        {.arena = &gestures.arena(),
         .child = kit::make<kit::Theme>(
             {.data = kit::ThemeData::light(),
              .child = kit::make<kit::ListView>(
                  {.scroll = {.controller = controller},
                   .children = {scene.root->builder(), kit::make<kit::SizedBox>({.height = 1000.0})}})})}));
    scene.host.pumpAndSettle();
    scene.host.tap(scene.centre(11));
    scene.host.pump(std::chrono::milliseconds(300));
    EXPECT_EQ(tapped->calls.size(), 1u);
    // The drag starts on the pad itself and goes up by 120. The bound of 50 leaves room for travel
    // that is used up before the drag is recognised.
    scene.host.drag(scene.centre(11), {0, -120}, 8);
    scene.host.pumpAndSettle();
    EXPECT_GT(controller->offset(), 50) << "the list took the drag";
    EXPECT_EQ(tapped->calls.size(), 1u) << "a drag is no tap";
}

TEST(GestureDetectorView, EventsAreLookedUpNotStored) {
    AppScene scene(gestureDoc());
    Component* pad = scene.byId(10);
    // The function is searched for at the moment of asking: null at first, then a function as soon
    // as one is defined, with no setValue or rebuild in between. __pad_onTap is not defined here,
    // so the id form __cpe10_onTap answers.
    EXPECT_TRUE(pad->getValue(u"onTap"_s).isNull());
    scene.lib->define(u"__cpe10_onTap"_s);
    EXPECT_TRUE(pad->getValue(u"onTap"_s).isFunction()) << "by id when the alias names nothing";
    // An event key takes the number without an error, while the text "true" for
    // excludeFromSemantics below throws. The counts of 50 keys, 46 of them events, are taken after
    // this call, so it has added no key.
    pad->setValue(u"onTap"_s, Value(1));
    EXPECT_EQ(pad->getKeyValueType(ComponentKeyType::all).size(), 50u);
    EXPECT_EQ(pad->getKeyValueType(ComponentKeyType::function).size(), 46u);
    EXPECT_THROW(pad->setValue(u"excludeFromSemantics"_s, Value(u"true"_s)), ComponentTypeError);
}

TEST(ButtonView, PressRunsTheBoundFunctionAndNoHandlerDisables) {
    // Three buttons cover three bindings: "ok" gets a press function, "later" a long-press
    // function alone, and "idle" just the text "ignored" in its document, which binds nothing.
    const QString doc = uR"({"componentType":"ColumnT","componentId":3,"children":[
        {"componentType":"RaisedButtonT","componentId":4,"componentAlias":"ok","child":
          {"componentType":"TextT","componentId":5,"data":"确定"}},
        {"componentType":"FlatButtonT","componentId":6,"componentAlias":"later","child":
          {"componentType":"TextT","componentId":7,"data":"稍后"}},
        {"componentType":"RaisedButtonT","componentId":8,"componentAlias":"idle","onPressed":"ignored","child":
          {"componentType":"TextT","componentId":9,"data":"无"}}]})"_s;
    AppScene scene(doc);
    auto* pressed = scene.lib->define(u"__ok_onPressed"_s);
    auto* held = scene.lib->define(u"__later_onLongPress"_s);
    scene.show();

    // A null here does not mean that no function is bound: the tap further down still runs
    // __ok_onPressed. Code that asks a raised button through getValue cannot tell from the answer
    // whether it is enabled.
    EXPECT_TRUE(scene.byId(4)->getValue(u"onPressed"_s).isNull()) << "the raised button answers null";
    EXPECT_TRUE(scene.byId(6)->getValue(u"onLongPress"_s).isFunction());
    // The text a document gives for an event is not kept: "ignored" goes in and an empty string
    // comes out.
    EXPECT_EQ(base::jsonEncode(scene.byId(8)->toJson().get(u"onPressed")), uR"("")"_s);

    // Raised and flat buttons both come out as ButtonStyleButton, so one search finds them in
    // document order: 0 is "ok", 1 is "later", 2 is "idle". The count is asserted first because
    // the indexes rely on it.
    const auto buttons = scene.host.findElementsOfType<kit::ButtonStyleButton>();
    ASSERT_EQ(buttons.size(), 3u);
    auto enabled = [&](std::size_t i) {
        const auto& p = static_cast<const kit::ButtonStyleButton&>(buttons[i]->widget()).props;
        return bool(p.onPressed) || bool(p.onLongPress);
    };
    EXPECT_TRUE(enabled(0));
    EXPECT_TRUE(enabled(1)) << "a long-press handler alone enables";
    EXPECT_FALSE(enabled(2)) << "no handler: disabled";

    scene.host.tap(scene.centre(5));
    scene.host.pump(std::chrono::milliseconds(300));
    ASSERT_EQ(pressed->calls.size(), 1u);
    // A press has no details to pass on, yet the function still gets one argument, the blank
    // NoValue.
    EXPECT_TRUE(NoValue::isBlank(pressed->calls[0].args[0]));
    scene.host.tap(scene.centre(7));
    scene.host.pump(std::chrono::milliseconds(300));
    EXPECT_TRUE(held->calls.empty()) << "a plain press runs no long-press function";
}

TEST(ButtonView, InTheDesignAppButtonsAreDisabledAndEmptyOnesShowTheirName) {
    // The buttons come straight from the type table without an AppScene, so the families have to
    // be registered before create().
    registerComponentFamilies();
    std::vector<ComponentRef> buttons;
    for (const QString& type : {u"RaisedButtonT"_s, u"FlatButtonT"_s}) {
        ComponentRef b = ComponentTypeTable::create(type);
        // Hanging the buttons under app_edit() is what puts them in the design app. The parent is
        // handed over as a weak reference, which does not keep the app alive.
        b->parent = app_edit()->weak_from_this();
        buttons.push_back(b);
    }
    kit::OffscreenHost host({300, 200});
    host.setRoot(kit::make<kit::Theme>(
        {.data = kit::ThemeData::light(),
         .child = kit::make<kit::Column>({.children = {buttons[0]->builder(), buttons[1]->builder()}})}));
    host.pumpAndSettle();
    QStringList labels;
    // Neither button was given a child, so the one text found in each is the display name of its
    // type.
    for (kit::Element* e : host.findElementsOfType<kit::Text>())
        labels << static_cast<const kit::Text&>(e->widget()).props.data;
    EXPECT_EQ(labels, (QStringList{u"按钮"_s, u"扁平按钮"_s}));
    const auto shown = host.findElementsOfType<kit::ButtonStyleButton>();
    ASSERT_EQ(shown.size(), 2u);
    for (kit::Element* e : shown) {
        const auto& p = static_cast<const kit::ButtonStyleButton&>(e->widget()).props;
        EXPECT_FALSE(p.onPressed || p.onLongPress);
    }
}

TEST(TextView, AutoSizeShrinksToFitAndAGroupTakesItsMinimum) {
    // At about one em per character the nine characters need 9 * 24 = 216 at full size in a box of
    // 80, while the single character has 300 to itself. A smaller size on the short text can
    // therefore come only from the group.
    const QString doc = uR"({"componentType":"AutoSizeTextGroupT","componentId":3,"child":
        {"componentType":"ColumnT","componentId":4,"crossAxisAlignment":"start","children":[
          {"componentType":"SizedBoxT","componentId":5,"width":80.0,"height":30.0,"child":
            {"componentType":"TextT","componentId":6,"data":"很长很长的一行文字","textSize":24.0,"maxLines":1}},
          {"componentType":"SizedBoxT","componentId":7,"width":300.0,"height":30.0,"child":
            {"componentType":"TextT","componentId":8,"data":"短","textSize":24.0,"maxLines":1}}]}})"_s;
    AppScene scene(doc);
    scene.show();
    scene.host.pumpAndSettle();
    std::vector<double> sizes;
    // A text without a font size is entered as -1, which then fails the check against the minimum
    // of 12.
    for (const auto& t : testsupport::shownTexts(scene.host))
        sizes.push_back(t.style->fontSize.value_or(-1));
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_LT(sizes[0], 24.0) << "the long text shrinks";
    EXPECT_GE(sizes[0], 12.0) << "not below the minimum";
    EXPECT_EQ(sizes[1], sizes[0]) << "the group draws both at the tightest size";

    // Alone, the fitting size of the short text is its own.
    kit::AutoSizeTextProps alone{.data = u"短"_s, .maxLines = 1};
    EXPECT_EQ(kit::AutoSizeText::fittingFontSize(alone, kit::TextStyle{.fontSize = 24}, 1,
                                                 kit::BoxConstraints::loose({300, 60})),
              24.0);
    // Bounds that make no sense still give a size.
    kit::AutoSizeTextProps odd{
        .data = u"很长很长的一行文字"_s, .minFontSize = 20, .maxFontSize = 10, .stepGranularity = 0, .maxLines = 1};
    // The minimum of 20 lies above the maximum of 10, the step is 0, and nine characters cannot
    // fit 10 by 10. The minimum wins, even though the text overflows. A step of 0 must not be used
    // as it stands to divide or walk the range.
    EXPECT_EQ(kit::AutoSizeText::fittingFontSize(odd, kit::TextStyle{.fontSize = 24}, 1,
                                                 kit::BoxConstraints::loose({10, 10})),
              20.0);
}

namespace {

// The sizes keep the order of shownTexts, which the next test uses as its index: the long text,
// the short one, then the copy. Once the long text is gone the others move down by one.
std::vector<double> shownFontSizes(kit::OffscreenHost& host) {
    std::vector<double> sizes;
    for (const auto& t : testsupport::shownTexts(host))
        sizes.push_back(t.style->fontSize.value_or(-1));
    return sizes;
}

} // namespace

TEST(TextView, AGroupGrowsBackWhenItsTightestTextGoesAndCopiesShareIt) {
    const QString doc = uR"({"componentType":"ColumnT","componentId":3,"children":[
        {"componentType":"AutoSizeTextGroupT","componentId":4,"child":
          {"componentType":"ColumnT","componentId":5,"children":[
            {"componentType":"SizedBoxT","componentId":6,"width":60.0,"height":40.0,"child":
              {"componentType":"TextT","componentId":7,"data":"很长很长的一行","textSize":16.0,"maxLines":1}},
            {"componentType":"SizedBoxT","componentId":8,"width":300.0,"height":40.0,"child":
              {"componentType":"TextT","componentId":9,"data":"短","textSize":16.0,"maxLines":1}}]}}]})"_s;
    AppScene scene(doc);
    scene.show();
    scene.host.pumpAndSettle();
    std::vector<double> sizes = shownFontSizes(scene.host);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_LT(sizes[0], 16.0);
    EXPECT_EQ(sizes[1], sizes[0]);

    // A copy of the group's content (as a list row makes) joins the group that was copied.
    CloneMap map;
    Component* column = scene.byId(5);
    Component* shortBox = scene.byId(8);
    // The copy goes into the same column and so stands below the same group. It is expected last,
    // as sizes[2], and the column is updated and the host pumped before the sizes are read again.
    shortBox->clone(column, u"children"_s, -1, map);
    column->update();
    scene.host.pump(std::chrono::milliseconds(16));
    scene.host.pumpAndSettle();
    sizes = shownFontSizes(scene.host);
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_EQ(sizes[2], sizes[0]) << "the copy draws at the group's size";

    // The whole box goes, and the long text with it. The group has to work out its minimum afresh
    // from the texts that remain: a running minimum could only fall and would hold both below 16.
    ASSERT_TRUE(delComponent(scene.app.get(), scene.byId(6)));
    column->update();
    scene.host.pump(std::chrono::milliseconds(16));
    scene.host.pumpAndSettle();
    sizes = shownFontSizes(scene.host);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0], 16.0) << "without the long text the others grow back";
    EXPECT_EQ(sizes[1], 16.0);
}

TEST(TextView, AWholeTextThatIsAKeyOfTheLocaleIsTranslated) {
    const QString doc = uR"({"componentType":"ColumnT","componentId":3,"children":[
        {"componentType":"TextT","componentId":4,"data":"确定"},
        {"componentType":"TextT","componentId":5,"data":"确定吗"},
        {"componentType":"TextT","componentId":6}]})"_s;
    AppScene scene(doc);
    // The match is on the entire text: "确定吗" begins with the key "确定" but stays as it is. The
    // third text has no data and is shown as an empty one, not left out, so three entries are
    // expected.
    const kit::TranslationTable table = {{u"en_US"_s, {{u"确定"_s, u"OK"_s}}}};
    // Localizations stands above the component tree, so that the texts find the locale and the
    // table from where they are built.
    scene.host.setRoot(kit::make<kit::Localizations>(
        {.locale = kit::Locale::parse(u"en_US"_s),
         .delegates = {kit::KitLocalizations::delegate(), kit::Translations::delegate(table)},
         .child = kit::make<kit::Theme>({.data = kit::ThemeData::light(), .child = scene.root->builder()})}));
    scene.host.pumpAndSettle();
    QStringList shown;
    for (const auto& t : testsupport::shownTexts(scene.host))
        shown << t.data;
    EXPECT_EQ(shown, (QStringList{u"OK"_s, u"确定吗"_s, QString()}));
}

TEST(TextView, ALinkIsUnderlinedOnlyWhileHovered) {
    AppScene scene(uR"({"componentType":"TextT","componentId":3,"data":"隐私政策","isLink":true,
        "textDecoration":"lineThrough","linkData":"https://example.com"})"_s);
    scene.show();
    // A lambda that returns a value cannot use a fatal assertion, so the count is only expected
    // and the empty list is handled here. The nullopt it then gives equals neither of the
    // decorations compared below.
    auto decoration = [&] {
        const auto texts = testsupport::shownTexts(scene.host);
        EXPECT_EQ(texts.size(), 1u);
        return texts.empty() ? std::nullopt : texts.front().style->decoration;
    };
    EXPECT_EQ(decoration(), kit::TextDecoration::none()) << "the document's decoration is not used for a link";
    scene.host.hover(scene.centre(3));
    scene.host.pump();
    EXPECT_EQ(decoration(), kit::TextDecoration::underline());
    scene.host.hover({390, 290});
    scene.host.pump();
    EXPECT_EQ(decoration(), kit::TextDecoration::none());
}

TEST(TextView, LinkOpensThroughTheOpenerAndReportsFailures) {
    auto launcher = std::make_shared<platform::RecordingLauncher>();
    // The installed services are shared by the whole process. The set in force is copied before it
    // is replaced, and the last line of the test installs that copy again.
    platform::Services saved = platform::services();
    platform::Services services = platform::Services::standIns();
    // A real Opener works on a recording launcher: its own rules about addresses run, while a
    // launch is just noted in a list. The test keeps its pointer to the launcher, so it can change
    // the answers between cases without installing anything again.
    services.opener = std::make_shared<platform::Opener>(launcher);
    platform::installServices(services);

    // accept is the launcher's answer to a launch, handlesWeb tells whether it can take web
    // addresses, and reported says whether onLinkErr has to run.
    struct Case {
        QString link;
        bool accept;
        bool handlesWeb;
        bool reported;
    };
    const Case cases[] = {
        {u"https://example.com/privacy"_s, true, true, false},
        {u"https://example.com/privacy"_s, false, true, true},
        // A desktop without a browser: the address is not handed over, and the link says it failed.
        {u"https://example.com/privacy"_s, true, false, true},
        {u"file:///etc/passwd"_s, true, true, true},
    };
    for (const auto& c : cases) {
        launcher->accept = c.accept;
        launcher->handlesWeb = c.handlesWeb;
        launcher->launched.clear();
        AppScene scene(uR"({"componentType":"TextT","componentId":3,"componentAlias":"policy","data":"隐私政策",
            "isLink":true,"linkData":")"_s +
                       c.link + uR"("})"_s);
        auto* err = scene.lib->define(u"__policy_onLinkErr"_s);
        scene.show();
        scene.host.tap(scene.centre(3));
        scene.host.pump(std::chrono::milliseconds(300));
        ASSERT_EQ(err->calls.size(), c.reported ? 1u : 0u) << c.link.toStdString();
        if (c.reported) {
            EXPECT_EQ(err->calls[0].args[0].toString(), c.link);
        }
        // The whole && condition picks between 1 and 0. A refused launch still counts as handed
        // over, so the second case expects one launch and an error. The missing browser and the
        // file address are stopped earlier, with no launch.
        EXPECT_EQ(launcher->launched.size(), c.link.startsWith(u"https"_s) && c.handlesWeb ? 1u : 0u);
    }
    platform::installServices(saved);
}

TEST(IconView, NameOutsideTheTablesGivesAnEmptySquare) {
    AppScene scene(uR"({"componentType":"IconT","componentId":3,"icon":"no_such_icon","size":30.0})"_s);
    scene.show();
    // The unknown name reads back as null and not as its text. The size is honoured all the same,
    // so the icon keeps its place of 30 by 30 in a layout.
    EXPECT_TRUE(scene.byId(3)->getValue(u"icon"_s).isNull());
    const kit::Rect r = scene.rect(3);
    EXPECT_EQ(r.width(), 30.0);
    EXPECT_EQ(r.height(), 30.0);
    EXPECT_TRUE(scene.host.findElementsOfType<kit::RichText>().empty()) << "no glyph drawn";
}

// The box is the glyph's width by the height of its line, not a square of the size: a narrow glyph gives a narrow
// box, a wide one a wide box.
TEST(IconView, TheBoxIsTheGlyphsWidthByTheLineHeight) {
    struct Case {
        const char* icon;
        int widthAgainstSize; // below, equal to or above the size
    };
    const Case cases[] = {{"fa_exclamation", -1}, {"fa_solidAddressCard", 1}, {"search", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        AppScene scene(uR"({"componentType":"IconT","componentId":3,"icon":")"_s + QString::fromLatin1(c.icon) +
                       uR"(","size":32.0})"_s);
        scene.show();
        const auto glyphs = scene.host.findElementsOfType<kit::RichText>();
        ASSERT_EQ(glyphs.size(), 1u);
        const auto* glyph = dynamic_cast<kit::RenderBox*>(glyphs[0]->findRenderObject());
        ASSERT_TRUE(glyph);
        const kit::Rect r = scene.rect(3);
        EXPECT_EQ(r.width(), glyph->size().width);
        EXPECT_EQ(r.height(), glyph->size().height);
        EXPECT_EQ(r.height(), 32.0) << "a line of the size";
        // Half a unit on either side of 32 counts as equal, so a small rounding does not make a
        // glyph narrow or wide: 31.8 gives 0, 31 gives -1 and 33 gives 1.
        const int against = r.width() < 31.5 ? -1 : r.width() > 32.5 ? 1 : 0;
        EXPECT_EQ(against, c.widthAgainstSize) << r.width();
    }
}

// What a screen reader meets: the label, once, over the icon's box; the glyph's own character never.
TEST(IconView, ItsSemanticLabelReachesTheAccessibilityTree) {
    // One name is in the tables and one is not. The label belongs to the icon's box and not to a
    // glyph, so it has to be there even where nothing is drawn.
    for (const char* icon : {"search", "no_such_icon"}) {
        SCOPED_TRACE(icon);
        AppScene scene(uR"({"componentType":"IconT","componentId":3,"icon":")"_s + QString::fromLatin1(icon) +
                       uR"(","size":30.0,"semanticLabel":"搜索"})"_s);
        scene.show();
        kit::SemanticsTree& tree = scene.host.binding().updateSemantics();
        const kit::SemanticsNode* node = tree.findByLabel(u"搜索"_s);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->rect, scene.rect(3));
        EXPECT_TRUE(node->children.empty());
    }
}

namespace {

// The extra text is pasted in as it is, right after "data", so it has to begin with a comma; an
// empty one gives the plain field. "hello" has five characters, hence the extents of 5 in the
// tests.
QString fieldDoc(const QString& extra) {
    return uR"({"componentType":"TextFieldT","componentId":3,"componentAlias":"name","data":"hello")"_s + extra +
           u"}"_s;
}

} // namespace

TEST(TextFieldView, FocusHandlerRunsBeforeSelectAll) {
    AppScene scene(fieldDoc(uR"(,"autoSelectAll":true)"_s));
    auto* field = static_cast<TextFieldT*>(scene.byId(3));
    auto* focus = scene.lib->define(u"__name_onFocusChanged"_s);
    std::vector<std::pair<bool, int>> seen; // the focus argument and the selection's extent when it ran
    // The callback reads the selection while the handler runs, so each entry keeps the state of
    // that moment. Read after the pump, both would show 5.
    focus->onCall = [&](const component_test::RecordingFunction::Call& call) {
        seen.emplace_back(call.args[0].toBool(), field->controller->selection().extentOffset);
    };
    scene.show();
    field->requestFocus();
    scene.host.pump();
    EXPECT_EQ(base::jsonEncode(field->getOffset()), uR"({"base":0,"extent":5})"_s) << "all selected after a gain";
    // The caret is moved to 2 so that the loss has something to show: the handler has to see 2 and
    // the selection has to be 0 to 5 afterwards. Without this the selection from the gain would
    // still stand and prove nothing.
    field->controller->setSelection(kit::TextSelection::collapsed(2));
    field->focusNode->unfocus();
    scene.host.pump();
    EXPECT_EQ(base::jsonEncode(field->getOffset()), uR"({"base":0,"extent":5})"_s) << "and after a loss";
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].first);
    EXPECT_NE(seen[0].second, 5) << "the handler ran before the selection";
    EXPECT_FALSE(seen[1].first);
    EXPECT_EQ(seen[1].second, 2);
}

TEST(TextFieldView, TypingStoresDataFirstAndHonoursTheLimit) {
    AppScene scene(uR"({"componentType":"TextFieldT","componentId":3,"componentAlias":"code","maxLength":3,
        "maxLines":1,"cursorWidth":2.0,"scrollPadding":null,"obscuringCharacter":"•"})"_s);
    auto* field = static_cast<TextFieldT*>(scene.byId(3));
    auto* changed = scene.lib->define(u"__code_onChanged"_s);
    auto* completed = scene.lib->define(u"__code_onEditingComplete"_s);
    QStringList dataDuringHandler;
    changed->onCall = [&](const component_test::RecordingFunction::Call&) {
        dataDuringHandler << field->getValue(u"data"_s).toString();
    };
    scene.show();
    scene.host.tap(scene.centre(3));
    scene.host.pump();
    // Each character goes in as text with key code 0, while Return below is a key code without
    // text. The tap before the loop gives the field the focus that the keys need.
    for (const QString& ch : {u"a"_s, u"b"_s, u"c"_s, u"d"_s})
        scene.host.sendKey(0, ch);
    scene.host.pump();
    EXPECT_EQ(field->controller->text(), u"abc"_s) << "the fourth character is refused";
    EXPECT_EQ(field->getValue(u"data"_s).toString(), u"abc"_s);
    // Three characters are accepted, so at least three calls are due. The bound leaves open
    // whether the refused "d" runs the handler too.
    ASSERT_GE(changed->calls.size(), 3u);
    EXPECT_EQ(changed->calls[0].args[0].toString(), u"a"_s);
    EXPECT_EQ(dataDuringHandler.front(), u"a"_s) << "data is written before the handler runs";
    EXPECT_TRUE(scene.host.findElementsOfType<kit::Text>().size() < 3) << "no counter under the field";
    EXPECT_TRUE(completed->calls.empty());
    scene.host.sendKey(Qt::Key_Return);
    scene.host.pump();
    EXPECT_EQ(completed->calls.size(), 1u) << "Enter completes the entry";
}

TEST(TextFieldView, ScriptMethodsSelectAndReport) {
    struct Case {
        std::vector<Value> args;
        QString offset;
    };
    // Without arguments the whole text is selected, and a lone start runs to the end. An end past
    // the text is cut, 99 to 5. A start behind the end is kept as given, so (4, 1) is a selection
    // that runs backwards.
    const Case cases[] = {
        {{}, uR"({"base":0,"extent":5})"_s},
        {{Value(2)}, uR"({"base":2,"extent":5})"_s},
        {{Value(2), Value(99)}, uR"({"base":2,"extent":5})"_s},
        {{Value(4), Value(1)}, uR"({"base":4,"extent":1})"_s},
    };
    AppScene scene(fieldDoc({}));
    Component* field = scene.byId(3);
    const ExtendedMethodList methods = field->getExtendedMethodList();
    for (const QString& name : {u"update"_s, u"getApp"_s, u"select"_s, u"requestFocus"_s, u"getOffset"_s})
        EXPECT_TRUE(methods.contains(name)) << name.toStdString();
    EXPECT_EQ(base::jsonEncode(methods[u"getOffset"_s].fun->call({})), uR"({"base":-1,"extent":-1})"_s)
        << "a text the descriptor set has no selection";
    for (const auto& c : cases) {
        // The cases share one field, which show() has not put on the screen. The last case leaves
        // 4 to 1, and the checks after the loop start from that, so the order of the cases
        // matters.
        methods[u"select"_s].fun->call(c.args);
        EXPECT_EQ(base::jsonEncode(methods[u"getOffset"_s].fun->call({})), c.offset);
    }
    // Unlike the end, the start is not cut to the text: 9 is past the length of 5 and throws, and
    // the selection of 4 to 1 stays.
    EXPECT_ANY_THROW(methods[u"select"_s].fun->call(std::vector<Value>{Value(9)})) << "a start past the text";
    EXPECT_EQ(base::jsonEncode(methods[u"getOffset"_s].fun->call({})), uR"({"base":4,"extent":1})"_s);

    field->setValue(u"data"_s, Value(u"hello"_s));
    EXPECT_EQ(base::jsonEncode(methods[u"getOffset"_s].fun->call({})), uR"({"base":4,"extent":1})"_s)
        << "the same text keeps the selection";
    // A different text drops the selection to -1, so a script that sets data and wants a selection
    // has to call select() afterwards.
    field->setValue(u"data"_s, Value(u"bye"_s));
    EXPECT_EQ(base::jsonEncode(methods[u"getOffset"_s].fun->call({})), uR"({"base":-1,"extent":-1})"_s);
}
