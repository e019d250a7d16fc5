// The ink well, pointer listener, pull-to-refresh, back, icon, floating, icon-text, popup-menu and dialog
// components as a user meets them: shown in an application whose script functions record their calls.
#include "ComponentScriptStub.h"

#include "base/Async.h"
#include "base/TextForm.h"
#include "component/middleWidget/BackButtonM.h"
#include "component/middleWidget/BaseDialog.h"
#include "component/widget/ListenerT.h"
#include "engine/ComponentTree.h"
#include "engine/ComponentTypeTable.h"
#include "engine/EditingEnvironmentType.h"
#include "engine/NoValue.h"
#include "kit/gestures/Recognizers.h"
#include "kit/material/Buttons.h"
#include "kit/material/InkWell.h"
#include "kit/material/Progress.h"
#include "kit/navigation/Navigator.h"
#include "kit/navigation/Routes.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/MediaQuery.h"
#include "kit/widgets/MouseRegion.h"
#include "kit/widgets/Text.h"
#include "norm/TqNorm.h"
#include "support/ShownTexts.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;
using component_test::AppScene;
using component_test::RecordingFunction;
using kit::Offset;

namespace {

// Gives an element's rectangle in the coordinates of the whole host, which are the ones that tap
// and hover take. A null element, or one whose render object is not a box, gives a default
// rectangle instead of a crash. A tap aimed at the centre of such a result goes to the wrong
// place, so assert the element first when a tap depends on it.
kit::Rect elementRect(kit::Element* e) {
    auto* box = e ? dynamic_cast<kit::RenderBox*>(e->findRenderObject()) : nullptr;
    if (!box) return {};
    // Passing nullptr asks for the transform up to the root. The box's own rectangle starts at its
    // local origin, so without the transform each element would seem to sit in the top left
    // corner.
    return box->getTransformTo(nullptr).transformRect(kit::Rect::fromOffsetSize({}, box->size()));
}

// The shown texts and their elements, in tree order.
std::vector<std::pair<QString, kit::Element*>> shownTextElements(kit::OffscreenHost& host) {
    std::vector<std::pair<QString, kit::Element*>> out;
    for (const auto& t : testsupport::shownTexts(host))
        out.emplace_back(t.plain, t.element);
    return out;
}

// Returns the first text that equals the wanted one in full, or null. A part does not match:
// looking for the bare label does not find a menu row that prints a whole map containing it.
// Elements are looked up again after the tree changes rather than kept.
kit::Element* textElement(kit::OffscreenHost& host, const QString& text) {
    for (const auto& [shown, e] : shownTextElements(host))
        if (shown == text) return e;
    return nullptr;
}

// The cast is unchecked, so the element must be non-null and must belong to a Text widget, as
// those from textElement do. The reference points into the current widget and should not be held
// over a rebuild.
const kit::TextProps& textProps(kit::Element* e) {
    return static_cast<const kit::Text&>(e->widget()).props;
}

// The midpoint of the edges, so a rectangle from 10 to 50 gives 30. A default rectangle gives its
// own corner.
kit::Offset centreOf(const kit::Rect& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Makes a page without a transition, so opening or closing it leaves no half-finished animation
// that could move a tap target. The settings are passed on, which keeps the route's name.
kit::RouteRef instantRoute(const kit::RouteSettings& settings, kit::WidgetBuilder builder) {
    return kit::makePageRoute(
        {.settings = settings, .builder = std::move(builder), .transition = kit::PageTransition::none});
}

// The content on the top page of the application's navigator, which may stand over a host page; a second
// application route and a second host route lie below when asked for.
struct NavScene {
    // Builds two navigators, one inside the other: the outer one stands for the host's pages and
    // its top page holds the application's own navigator, whose top page shows the component. The
    // tree made by AppScene is replaced as the host's root. The counts accept 1 or 2; any number
    // other than 2 is treated as 1.
    NavScene(const QString& content, int outerRoutes = 1, int appRoutes = 1)
        : scene(content, {400, 600}) {
        // The application and the navigator built below get the same key, so both refer to one
        // navigator and appRoutes() counts the routes the application really uses. It is set
        // before the tree is built.
        scene.app->navigatorKey = appKey;
        // Copied into a local so that the page builder can hold the component by value. The
        // builders are kept by the navigators and run after this constructor has returned, so none
        // of them may capture a local by reference.
        ComponentRef root = scene.root;
        // Align puts the component in the top left corner and lets it keep its own size, which
        // stops the page from stretching it. Rectangles measured in the tests are then those of
        // the component.
        auto page = [root](kit::BuildContext&) {
            return kit::make<kit::ColoredBox>(
                {.color = kit::Colors::white,
                 .child = kit::make<kit::Align>({.alignment = kit::Alignment::topLeft(), .child = root->builder()})});
        };
        auto box = [](kit::BuildContext&) { return kit::make<kit::ColoredBox>({.color = kit::Colors::grey}); };
        // An initial route of "/second" gives a stack of two routes, "/" and "/second", and
        // onGenerateRoute is asked for both. Only the name equal to appTop gets the content; the
        // other gets the grey filler page. With "/" there is one route, and it is the content
        // itself.
        const QString appTop = appRoutes == 2 ? u"/second"_s : u"/"_s;
        std::shared_ptr<AppT> app = scene.app;
        auto appNavigator = [app, key = appKey, appTop, page, box](kit::BuildContext& context) {
            // Stores the address of a context that belongs to the tree. It is set again at each
            // build, so it follows a rebuilt page, and the destructor clears it.
            app->rootContext = &context;
            return kit::make<kit::Navigator>({.key = key,
                                              .initialRoute = appTop,
                                              .onGenerateRoute = [appTop, page, box](const kit::RouteSettings& s) {
                                                  return instantRoute(s, s.name == appTop ? kit::WidgetBuilder(page)
                                                                                          : kit::WidgetBuilder(box));
                                              }});
        };
        const QString outerTop = outerRoutes == 2 ? u"/app"_s : u"/"_s;
        // The gesture arena is the host's own and wraps both navigators, so the recognisers of all
        // pages compete in the same arena that the host's pointer events use.
        scene.host.setRoot(kit::make<kit::GestureArenaScope>(
            {.arena = &gestures.arena(),
             .child = kit::make<kit::Theme>(
                 {.data = kit::ThemeData::light(),
                  .child = kit::make<kit::Navigator>(
                      {.key = outerKey,
                       .initialRoute = outerTop,
                       .onGenerateRoute = [outerTop, appNavigator, box](const kit::RouteSettings& s) {
                           return instantRoute(s, s.name == outerTop ? kit::WidgetBuilder(appNavigator)
                                                                     : kit::WidgetBuilder(box));
                       }})})}));
        scene.host.pumpAndSettle();
    }
    // A destructor body runs before the members are destroyed, so the application loses its
    // pointer while the tree still exists. The application is held by shared pointer and could
    // otherwise keep an address into a tree that is gone.
    ~NavScene() { scene.app->rootContext = nullptr; }
    // Reads the live state, so the navigator must still be in the tree. This holds for the outer
    // one throughout; appRoutes() below may be called only while the page with the application is
    // open.
    std::size_t outerRoutes() { return outerKey->currentState()->routes().size(); }
    std::size_t appRoutes() { return appKey->currentState()->routes().size(); }
    // Settles after the tap, so the route counts read next are those after any push or pop has
    // finished.
    void tap(Offset at) {
        scene.host.tap(at);
        scene.host.pumpAndSettle();
    }

    // Declared first because the gestures reference below is bound from it, and members are set up
    // in the order of declaration. The two keys have their initialisers here as well, so they
    // exist before the constructor body uses them.
    AppScene scene;
    // The host's own: it outlives the tree whose recognisers leave it.
    kit::ViewGestures& gestures = scene.host.services().gestures();
    std::shared_ptr<const kit::GlobalKey<kit::NavigatorState>> outerKey = kit::GlobalKey<kit::NavigatorState>::create();
    std::shared_ptr<const kit::GlobalKey<kit::NavigatorState>> appKey = kit::GlobalKey<kit::NavigatorState>::create();
};

// A script function whose run lasts until the test ends it.
class HeldFunction final : public ScriptFunction {
public:
    // Counts the start, waits for the gate, then counts the end. While the test holds the gate,
    // runs is one ahead of ended, and this is how it sees that a call is still going. The script
    // arguments are not used.
    QCoro::Task<base::Value> invoke(ScriptArgs, std::shared_ptr<Component>) override {
        ++runs;
        // The coroutine waits on its own copy of the completer, which lives as long as the
        // suspended run. Copies share one state: completing the member gate from the test resumes
        // the run that waits here.
        base::Completer<void> wait = gate;
        co_await wait;
        ++ended;
        co_return base::Value();
    }
    // Answers with an empty value and leaves the counters alone, so runs counts just the calls
    // that come through invoke().
    base::Value callBound(std::span<const base::Value>, const base::Map*, std::shared_ptr<Component>) override {
        return {};
    }
    base::Completer<void> gate;
    int runs = 0;
    int ended = 0;
};

// A library of one function, which the test provides.
struct HeldLib final : RunTimeLib {
    // Set by the test before the library is handed to the application. While it is empty, the
    // lookup below answers as it does for an unknown name.
    base::Ref<ScriptFunction> fn;
    base::Ref<ScriptFunction> function(const QString& name) const override {
        // Function names are two underscores, the component's alias, an underscore and the event:
        // alias pull with event onRefresh gives __pull_onRefresh. Any other name gets an empty
        // reference, which means that nothing is bound.
        return name == u"__pull_onRefresh"_s ? fn : base::Ref<ScriptFunction>();
    }
    // This library starts no timers, so there is nothing to cancel.
    void cancelTimers() override {}
};

// Shows a widget with a theme and nothing else around it: no application and no navigator. It
// returns after the first layout has settled, so rectangles can be read at once.
void showAlone(kit::OffscreenHost& host, kit::WidgetRef view) {
    host.setRoot(kit::make<kit::Theme>({.data = kit::ThemeData::light(), .child = std::move(view)}));
    host.pumpAndSettle();
}

} // namespace

// The width is 270 unless the screen leaves less than that between side insets of 40. On 400 the
// panel starts at (400 - 270) / 2 = 65 and on 1200 at 465; on 300 it narrows to 300 - 80 = 220 and
// starts at 40.
TEST(BaseDialogView, PanelIsCentredAt270AndNarrowsBetweenItsInsets) {
    struct Case {
        kit::Size screen;
        double left;
        double width;
    };
    for (const Case c : {Case{{400, 600}, 65, 270}, Case{{1200, 800}, 465, 270}, Case{{300, 600}, 40, 220}}) {
        SCOPED_TRACE(c.screen.width);
        kit::OffscreenHost host(c.screen);
        showAlone(host,
                  kit::make<BaseDialog>({.title = u"提示"_s, .child = kit::make<kit::Text>({.data = u"内容"_s})}));
        const kit::Rect panel = host.globalRect(kit::valueKey(u"base-dialog-panel"_s));
        EXPECT_NEAR(panel.left, c.left, 0.5);
        EXPECT_NEAR(panel.width(), c.width, 0.5);
        // The sum of top and bottom is twice the panel's middle, so it equals the screen height
        // when the panel is centred, whatever height the fonts give it.
        EXPECT_NEAR(panel.top + panel.bottom, c.screen.height, 1.0) << "centred";
        const kit::Rect confirm = host.globalRect(kit::valueKey(u"base-dialog-confirm"_s));
        EXPECT_NEAR(confirm.height(), BaseDialog::kButtonHeight, 0.5);
        EXPECT_NEAR(confirm.bottom, panel.bottom, 0.5);
        // The two buttons share the panel's width equally after 0.6 is taken off between them:
        // 134.7 each for a panel of 270 and 109.7 each for one of 220.
        EXPECT_NEAR(confirm.width(), (c.width - 0.6) / 2, 0.5);
    }
}

// Covers the panel's height in four settings: with a title, without one, with an empty one and
// with content that cannot fit. It then checks how the panel moves for the keyboard and how it
// behaves where its height has no bound.
TEST(BaseDialogView, TitleRowContentAndKeyboard) {
    struct Case {
        const char* name;
        std::optional<QString> title;
        bool hidden;
        double contentHeight;
        // The content's top below the panel's top.
        double contentTop;
    };
    // A contentTop of -1 means that the exact position is not checked, since with a title it
    // depends on the font. Without a title the content starts exactly 24 below the panel's top. A
    // content height of 5000 on a screen of 600 forces the panel to its limit.
    const Case cases[] = {
        {"title", u"删除订单"_s, false, 40, -1},
        {"hidden, no title", std::nullopt, true, 40, 24},
        {"empty title keeps its line", u""_s, false, 40, -1},
        {"content taller than the screen", u"长"_s, false, 5000, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::OffscreenHost host({400, 600});
        showAlone(host, kit::make<BaseDialog>({.title = c.title,
                                               .child = kit::make<kit::SizedBox>(
                                                   {.key = kit::valueKey(u"content"_s), .height = c.contentHeight}),
                                               .hiddenTitle = c.hidden}));
        const kit::Rect panel = host.globalRect(kit::valueKey(u"base-dialog-panel"_s));
        const kit::Rect content = host.globalRect(kit::valueKey(u"content"_s));
        // An empty title still counts as shown, because its text element exists with an empty
        // string. A title without a value is never looked up, so the optional is not read when it
        // holds nothing.
        const bool titleShown = c.title && textElement(host, *c.title);
        EXPECT_EQ(titleShown, !c.hidden);
        if (c.contentTop >= 0) {
            EXPECT_NEAR(content.top - panel.top, c.contentTop, 0.5);
        }
        if (!c.hidden) {
            // A lower bound of 42: the 24 above, the gap of 8 below the title, and at least 10 for
            // the line itself. The loose 10 keeps the check independent of the font, while a title
            // line that collapsed to nothing would give 32 and fail.
            EXPECT_GT(content.top - panel.top, 24 + 8 + 10) << "one line of size-18 text and its 8";
        }
        // The panel keeps 24 free above and below, so it lies between 24 and 576 on this screen
        // even when its content is 5000 high.
        EXPECT_GE(panel.top, 24 - 0.5);
        EXPECT_LE(panel.bottom, 600 - 24 + 0.5) << "the button row stays on screen";
        // The literal 48 fixes the height itself. The test before this one compares with
        // kButtonHeight and would follow a change of that constant; this line would not.
        EXPECT_NEAR(host.globalRect(kit::valueKey(u"base-dialog-cancel"_s)).height(), 48, 0.5);
        EXPECT_TRUE(host.errors().empty());
    }

    // The keyboard pushes the panel up, over a short animation.
    kit::OffscreenHost host({400, 600});
    showAlone(host, kit::make<BaseDialog>({.title = u"输入"_s, .child = kit::make<kit::SizedBox>({.height = 40.0})}));
    // Kept as a number, because the panel's rectangle is read again after the inset has changed.
    const double before = host.globalRect(kit::valueKey(u"base-dialog-panel"_s)).bottom;
    host.setMediaQueryData({.size = {400, 600}, .viewInsets = kit::EdgeInsets::only(0, 0, 0, 300)});
    host.pumpAndSettle();
    const double after = host.globalRect(kit::valueKey(u"base-dialog-panel"_s)).bottom;
    // With 300 covered at the bottom, the panel's centre moves from 300 to 150. Its height stays
    // the same, so its lower edge rises by 150, half the height of the keyboard.
    EXPECT_NEAR(before - after, 150, 1.0) << "centred in what the keyboard leaves";

    // Inside a page's column, with no bound on its height, the panel takes its own height.
    kit::OffscreenHost inPage({400, 600});
    showAlone(inPage,
              kit::make<kit::Column>(
                  {.children = {kit::make<BaseDialog>(
                       {.title = u"页内"_s,
                        .child = kit::make<kit::SizedBox>({.key = kit::valueKey(u"content"_s), .height = 40.0})})}}));
    EXPECT_TRUE(inPage.errors().empty());
    EXPECT_NEAR(inPage.globalRect(kit::valueKey(u"content"_s)).height(), 40, 0.5);
}

// Follows one dialog through three stages: a single bound handler, a press that runs it, and a
// second handler that is added while the dialog is on screen.
TEST(BaseDialogView, OnlyBoundHandlersEnableTheirButtonsAndNothingCloses) {
    AppScene scene(uR"({"componentType":"BaseDialogT","componentId":3,"componentAlias":"ask","title":"删除？",
        "hiddenTitle":false,"child":{"componentType":"TextT","componentId":4,"data":"不可恢复"}})"_s,
                   {400, 600});
    // Defined before show(), so the first build already finds it. The alias ask and the event
    // onConfirm make the name; the cancel handler is left out on purpose.
    auto* confirmed = scene.lib->define(u"__ask_onConfirm"_s);
    scene.show();
    // Looks the button up afresh at each call, because a rebuild replaces the widget and an older
    // reference would still describe the state before it. The element must exist, since it is not
    // checked here.
    auto buttonOf = [&](const QString& key) -> const kit::ButtonProps& {
        return static_cast<const kit::TextButton&>(scene.host.findElement(kit::valueKey(key))->widget()).props;
    };
    EXPECT_FALSE(buttonOf(u"base-dialog-cancel"_s).onPressed) << "no handler: disabled";
    ASSERT_TRUE(buttonOf(u"base-dialog-confirm"_s).onPressed);
    EXPECT_TRUE(scene.byId(3)->getValue(u"onConfirm"_s).isFunction());
    EXPECT_TRUE(scene.byId(3)->getValue(u"onCancel"_s).isNull());

    scene.host.tapKey(kit::valueKey(u"base-dialog-confirm"_s));
    scene.host.pumpAndSettle();
    ASSERT_EQ(confirmed->calls.size(), 1u);
    // A press has no details to pass on, yet the function receives one argument, and that argument
    // is the blank value. Reading args[0] therefore works for a plain press as well.
    EXPECT_TRUE(NoValue::isBlank(confirmed->calls[0].args[0]));
    EXPECT_TRUE(scene.host.findElement(kit::valueKey(u"base-dialog-panel"_s))) << "the panel stays";

    // A handler bound later enables its button at the next rebuild.
    scene.lib->define(u"__ask_onCancel"_s);
    // Defining a function rebuilds nothing by itself. Changing the title brings the rebuild in
    // which the cancel button looks for its handler.
    scene.byId(3)->setValue(u"title"_s, Value(u"再问一次"_s));
    // The change is not applied within setValue. Pending work on the host's clock runs first, and
    // the pump then builds and settles the tree; without these two lines the old title and the
    // disabled button would still be found.
    scene.host.clock().runPending();
    scene.host.pumpAndSettle();
    EXPECT_TRUE(buttonOf(u"base-dialog-cancel"_s).onPressed);
    EXPECT_TRUE(textElement(scene.host, u"再问一次"_s));
}

// Each case binds a set of events, performs one gesture and compares the arguments received by one
// watched function. The first two differ only in a bound onTap: hovering is reported when it is
// present and stays unheard when it is not.
TEST(InkWellView, EventsFollowTheirGesturesAndHoverNeedsATapEvent) {
    using Act = std::function<void(kit::OffscreenHost&, Offset)>;
    // Has to lie off the well, which is 200 by 100. Moving the pointer here is what ends a hover.
    const Offset outside{390, 290};
    const Act tap = [](kit::OffscreenHost& h, Offset at) { h.tap(at); };
    // The pump between the two moves lets the entry be handled before the pointer leaves, so true
    // and false arrive as two separate calls.
    const Act hoverInAndOut = [outside](kit::OffscreenHost& h, Offset at) {
        h.hover(at);
        h.pump(std::chrono::milliseconds(50));
        h.hover(outside);
    };
    // The pointer stays down for 700 ms, long enough to be taken as a long press and not as a tap,
    // and is lifted only afterwards.
    const Act hold = [](kit::OffscreenHost& h, Offset at) {
        h.pointerDown(at);
        h.pump(std::chrono::milliseconds(700));
        h.pointerUp();
    };
    // The second tap follows after 80 ms, close enough for the two to be joined into one double
    // tap.
    const Act doubleTap = [](kit::OffscreenHost& h, Offset at) {
        h.tap(at);
        h.pump(std::chrono::milliseconds(80));
        h.tap(at);
    };
    struct Case {
        const char* name;
        QStringList bound;
        Act act;
        QString watched;
        // The arguments of the watched function's calls, in order ("" for none).
        QStringList arguments;
    };
    // An empty list means that the function was not called, while a list with one empty string
    // means one call with a blank argument. A tap turns the highlight on and off again, which
    // gives true and then false.
    const Case cases[] = {
        {"hover alone is not heard", {u"onHover"_s}, hoverInAndOut, u"onHover"_s, {}},
        {"hover with a tap event", {u"onHover"_s, u"onTap"_s}, hoverInAndOut, u"onHover"_s, {u"true"_s, u"false"_s}},
        {"tap", {u"onTap"_s}, tap, u"onTap"_s, {u""_s}},
        {"tap down", {u"onTapDown"_s}, tap, u"onTapDown"_s, {u"TapDownDetails"_s}},
        {"highlight", {u"onTap"_s, u"onHighlightChanged"_s}, tap, u"onHighlightChanged"_s, {u"true"_s, u"false"_s}},
        {"long press", {u"onLongPress"_s}, hold, u"onLongPress"_s, {u""_s}},
        {"double tap", {u"onDoubleTap"_s}, doubleTap, u"onDoubleTap"_s, {u""_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppScene scene(uR"({"componentType":"InkWellT","componentId":10,"componentAlias":"well","child":
            {"componentType":"ContainerT","componentId":11,"width":200.0,"height":100.0}})"_s);
        // The recorders are owned by the scene's library, so these pointers are valid only within
        // this round of the loop.
        std::map<QString, RecordingFunction*> fns;
        for (const QString& e : c.bound)
            fns[e] = scene.lib->define(u"__well_"_s + e);
        scene.show();
        c.act(scene.host, scene.centre(11));
        // Gives recognisers that wait for a time limit 400 ms to decide before the tree is settled
        // and the calls are read.
        scene.host.pump(std::chrono::milliseconds(400));
        scene.host.pumpAndSettle();
        QStringList seen;
        for (const auto& call : fns[c.watched]->calls) {
            const Value& a = call.args[0];
            // Reduces each argument to a text: blank becomes an empty string, an object gives its
            // type name, and anything else its printed form. The null QString used for blank
            // compares equal to the empty one in the table.
            seen << (NoValue::isBlank(a) ? QString() : a.isObject() ? a.asObject()->typeName() : base::textForm(a));
        }
        EXPECT_EQ(seen, c.arguments);
    }
}

// Checks that document values reach the one kit::InkResponse in the tree, in converted form. The
// radius is given as the text "30" to include that conversion.
TEST(InkWellView, SettingsReachTheToolkitsWell) {
    AppScene scene(uR"({"componentType":"InkWellT","componentId":10,"componentAlias":"well","radius":"30",
        "splashColor":4278255360,"borderRadius":{"topLeft":8,"topRight":8,"bottomLeft":0,"bottomRight":0},
        "mouseCursor":"uncontrolled","child":{"componentType":"ContainerT","componentId":11,"width":50.0}})"_s);
    scene.lib->define(u"__well_onTap"_s);
    scene.show();
    const auto wells = scene.host.findElementsOfType<kit::InkResponse>();
    ASSERT_EQ(wells.size(), 1u);
    const auto& p = static_cast<const kit::InkResponse&>(wells[0]->widget()).props;
    EXPECT_EQ(p.radius, 30.0);
    // The document writes colours as decimal ARGB: 4278255360 is 0xFF00FF00, an opaque green.
    EXPECT_EQ(p.splashColor, kit::Color(0xFF00FF00));
    EXPECT_EQ(p.borderRadius->topLeft.x, 8);
    EXPECT_EQ(p.mouseCursor, kit::MouseCursor::uncontrolled());
    EXPECT_TRUE(p.enableFeedback) << "absent reads as none, which gives feedback";
    // The document leaves this field out, so the component holds null for it. The well must still
    // get a definite value, and that is true here but false for autofocus.
    EXPECT_TRUE(p.canRequestFocus);
    EXPECT_FALSE(p.autofocus);
}

// The listener prints a line for each press and each pressed movement, and the test reads those
// lines back from the print log. Equal lines following each other are kept as one entry with a
// count, so both the text and the count are checked.
TEST(ListenerView, LogsPressesAndPressedMovesAndTakesNothingFromItsChild) {
    AppScene scene(uR"({"componentType":"ListenerT","componentId":10,"componentAlias":"raw","child":
        {"componentType":"ColumnT","componentId":11,"children":[
          {"componentType":"ContainerT","componentId":12,"width":200.0,"height":80.0,"child":
            {"componentType":"TextT","componentId":13,"data":"按这里"}},
          {"componentType":"RaisedButtonT","componentId":14,"componentAlias":"ok","child":
            {"componentType":"TextT","componentId":15,"data":"确定"}}]}})"_s);
    auto* pressed = scene.lib->define(u"__ok_onPressed"_s);
    scene.show();
    // The log is shared by the whole process. It is cleared here so that entries of earlier tests
    // do not count, and again at the end so that none of these are left for later ones.
    TqNorm::clearPrintLog();
    // The newest entry stands at the front of the list. An empty log gives an empty text and 0, so
    // a comparison fails instead of reading past the end.
    auto newest = [] {
        const TqNorm::LogList list = TqNorm::printLogList();
        return list->empty() ? std::pair<QString, std::int64_t>{}
                             : std::pair{list->front().log.toString(), list->front().num};
    };
    auto entries = [] { return TqNorm::printLogList()->size(); };

    scene.host.tap(scene.centre(12));
    scene.host.pumpAndSettle();
    EXPECT_EQ(newest(), (std::pair<QString, std::int64_t>{u"我点击了啊"_s, 1}));
    scene.host.tap(scene.centre(12));
    scene.host.pumpAndSettle();
    EXPECT_EQ(newest().second, 2) << "the same line raises its count";

    scene.host.hover(scene.centre(12) + Offset{10, 0});
    scene.host.hover(scene.centre(12) + Offset{20, 0});
    // The two presses made one entry between them. A hover that printed would add a line with
    // another text and raise the number to 2.
    EXPECT_EQ(entries(), 1u) << "moving without a press prints nothing";

    // Three steps with the pointer down give three equal lines, which the log joins into one entry
    // with a count of 3.
    scene.host.drag(scene.centre(12), {30, 0}, 3);
    scene.host.pumpAndSettle();
    const auto [line, count] = newest();
    EXPECT_TRUE(line.startsWith(u"焦点进入"_s)) << line.toStdString();
    EXPECT_EQ(count, 3) << "one line per pressed movement";
    const auto& raw = static_cast<ListenerT&>(*scene.byId(10));
    // The line ends with the listener's own identity number, which is read from the component
    // because it is not fixed by the document.
    EXPECT_EQ(line, u"焦点进入"_s + QString::number(raw.identity));

    // The tap lands on the label inside the button, which itself lies inside the listener, so both
    // see the same press. The button's function must still run exactly once.
    scene.host.tap(scene.centre(15));
    scene.host.pumpAndSettle();
    EXPECT_EQ(pressed->calls.size(), 1u) << "a button inside works as before";
    TqNorm::clearPrintLog();
}

// Three scenes use the same pull: nothing bound, a function that is held open, and a child that
// cannot scroll. The spinner must stay exactly as long as the bound function runs.
TEST(RefreshIndicatorView, SpinnerStaysForTheWholeRun) {
    const QString list = uR"({"componentType":"RefreshIndicatorT","componentId":10,"componentAlias":"pull",
        "displacement":40.0,"strokeWidth":2.0,"semanticsLabel":"刷新中","child":{"componentType":"ListViewT","componentId":11,"children":[
        {"componentType":"SizedBoxT","componentId":12,"height":200.0},{"componentType":"SizedBoxT","height":200.0},
        {"componentType":"SizedBoxT","height":200.0}]}})"_s;
    const auto spinner = kit::valueKey(u"refresh-spinner"_s);
    // Drags 250 downwards in ten steps and then advances the time by a fixed 600 ms. It does not
    // settle the host, because a spinner that keeps turning while the function is held may never
    // come to rest; callers settle when they expect the end.
    auto pull = [](AppScene& s) {
        s.host.drag({150, 60}, {0, 250}, 10);
        s.host.pump(std::chrono::milliseconds(300));
        s.host.pump(std::chrono::milliseconds(300));
    };

    // Nothing bound: the spinner goes at once.
    {
        AppScene scene(list);
        scene.show();
        pull(scene);
        scene.host.pumpAndSettle();
        EXPECT_EQ(scene.host.findElement(spinner), nullptr);
    }
    // Bound after the build, and held: the spinner stays until the run ends.
    {
        AppScene scene(list);
        scene.show();
        auto held = base::Ref<HeldFunction>(new HeldFunction);
        auto heldLib = std::make_shared<HeldLib>();
        heldLib->fn = held;
        // The library is exchanged after show(), so the function is not there when the indicator
        // is built. The run counted below proves that it is looked up at the moment of the pull.
        scene.app->runTimeLib = heldLib;
        pull(scene);
        ASSERT_EQ(held->runs, 1);
        // Two seconds without completing the gate show that the spinner waits for the function and
        // not for a time of its own.
        scene.host.pump(std::chrono::seconds(2));
        EXPECT_NE(scene.host.findElement(spinner), nullptr) << "still running";
        const auto spinners = scene.host.findElementsOfType<kit::CircularProgressIndicator>();
        ASSERT_EQ(spinners.size(), 1u);
        EXPECT_EQ(static_cast<const kit::CircularProgressIndicator&>(spinners[0]->widget()).props.semanticsLabel,
                  u"刷新中"_s);
        // Releases the held run. Only from here on can the host settle, as the spinner then goes
        // away.
        held->gate.complete();
        scene.host.pumpAndSettle();
        EXPECT_EQ(held->ended, 1);
        EXPECT_EQ(scene.host.findElement(spinner), nullptr);
    }
    // A child that does not scroll never starts a refresh.
    {
        AppScene scene(uR"({"componentType":"RefreshIndicatorT","componentId":10,"componentAlias":"pull","child":
            {"componentType":"TextT","componentId":11,"data":"不滚动"}})"_s);
        auto* refresh = scene.lib->define(u"__pull_onRefresh"_s);
        scene.show();
        // The same pull as before, but a plain text sends no scrolling to the indicator, so the
        // bound function is not called even once.
        pull(scene);
        scene.host.pumpAndSettle();
        EXPECT_TRUE(refresh->calls.empty());
    }
}

// Each case gives the number of routes in both navigators before and after one tap. Unbound, the
// button pops the application's own page first; if there is just one, it pops the host page that
// holds the application; if there is nothing below either, it does nothing. A bound function
// replaces all of this.
TEST(BackButtonView, GoesBackInItsApplicationUnlessAFunctionIsBound) {
    struct Case {
        const char* name;
        bool bound;
        int outerRoutes;
        int appRoutes;
        int outerAfter;
        int appAfter;
    };
    const Case cases[] = {
        {"second page: back to the first", false, 1, 2, 1, 1},
        {"first page over a host page: the application closes", false, 2, 1, 1, 1},
        {"the only route: nothing", false, 1, 1, 1, 1},
        {"bound: the function instead", true, 2, 2, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NavScene s(uR"({"componentType":"BackButtonT","componentId":10,"componentAlias":"back"})"_s, c.outerRoutes,
                   c.appRoutes);
        RecordingFunction* fn = nullptr;
        // The scene has already been built by now, so update() asks for a rebuild in which the
        // button finds the new function. The pending work and the pump then carry it out.
        if (c.bound) {
            fn = s.scene.lib->define(u"__back_onPressed"_s);
            s.scene.byId(10)->update();
            s.scene.host.clock().runPending();
            s.scene.host.pumpAndSettle();
        }
        const auto buttons = s.scene.host.findElementsOfType<kit::IconButton>();
        ASSERT_EQ(buttons.size(), 1u);
        EXPECT_TRUE(static_cast<const kit::IconButton&>(buttons[0]->widget()).props.onPressed) << "always enabled";
        s.tap(centreOf(elementRect(buttons[0])));
        EXPECT_EQ(s.outerRoutes(), std::size_t(c.outerAfter));
        // The inner count is read only while the outer one is unchanged. When the host page has
        // been popped, the application's navigator has gone with it and has no state left to ask,
        // so appAfter is not checked in that case.
        if (s.outerRoutes() == std::size_t(c.outerRoutes)) {
            EXPECT_EQ(s.appRoutes(), std::size_t(c.appAfter));
        }
        if (fn) {
            ASSERT_EQ(fn->calls.size(), 1u);
            EXPECT_TRUE(NoValue::isBlank(fn->calls[0].args[0]));
        }
        EXPECT_TRUE(s.scene.host.errors().empty());
    }
}

// A BackButtonM made without arguments works on the navigator around it, with no application
// involved. Both rounds end with one route: of two, the top one is popped; a single one stays.
TEST(BackButtonView, WithoutArgumentsItPopsTheNearestNavigatorIfItCan) {
    for (const int routes : {2, 1}) {
        SCOPED_TRACE(routes);
        // The host's own arena: one made here would go before the tree that holds its recognisers.
        kit::OffscreenHost host({300, 300});
        auto key = kit::GlobalKey<kit::NavigatorState>::create();
        const QString top = routes == 2 ? u"/next"_s : u"/"_s;
        host.setRoot(kit::make<kit::Theme>(
            {.data = kit::ThemeData::light(),
             .child = kit::make<kit::Navigator>(
                 {.key = key, .initialRoute = top, .onGenerateRoute = [top](const kit::RouteSettings& s) {
                      return instantRoute(s, [](kit::BuildContext&) {
                          return kit::make<kit::Align>(
                              {.alignment = kit::Alignment::topLeft(), .child = std::make_shared<BackButtonM>()});
                      });
                  }})}));
        host.pumpAndSettle();
        const auto buttons = host.findElementsOfType<kit::IconButton>();
        ASSERT_FALSE(buttons.empty());
        // Each page shows such a button, so with two routes there may be two in the tree. The last
        // one in tree order belongs to the top page and is the one a tap can reach.
        host.tap(centreOf(elementRect(buttons.back())));
        host.pumpAndSettle();
        EXPECT_EQ(key->currentState()->routes().size(), 1u);
    }
}

// Four buttons in one column: an icon button with a function and one without, then a small and a
// regular floating button. They are told apart by tree order, so the order of the children in the
// document matters to the checks.
TEST(IconButtonView, PressRunsTheFunctionAndSettingsReachTheButtons) {
    const QString doc = uR"({"componentType":"ColumnT","componentId":3,"crossAxisAlignment":"start","children":[
        {"componentType":"IconButtonT","componentId":4,"componentAlias":"scan","iconSize":"32","color":4294901760,
         "icon":{"componentType":"IconT","componentId":5,"icon":"search"}},
        {"componentType":"IconButtonT","componentId":6,"componentAlias":"idle",
         "icon":{"componentType":"IconT","componentId":7,"icon":"search"}},
        {"componentType":"FloatingActionButtonT","componentId":8,"componentAlias":"add","mini":true,
         "child":{"componentType":"IconT","componentId":9,"icon":"add"}},
        {"componentType":"FloatingActionButtonT","componentId":10,"componentAlias":"big",
         "child":{"componentType":"IconT","componentId":11,"icon":"add"}}]})"_s;
    AppScene scene(doc, {400, 400});
    auto* scanned = scene.lib->define(u"__scan_onPressed"_s);
    auto* added = scene.lib->define(u"__add_onPressed"_s);
    // Bound so that this button is enabled like the small one. Its recorder is not kept, since
    // just its size is looked at.
    scene.lib->define(u"__big_onPressed"_s);
    scene.show();

    const auto icons = scene.host.findElementsOfType<kit::IconButton>();
    ASSERT_EQ(icons.size(), 2u);
    const auto& scan = static_cast<const kit::IconButton&>(icons[0]->widget()).props;
    const auto& idle = static_cast<const kit::IconButton&>(icons[1]->widget()).props;
    EXPECT_TRUE(scan.onPressed);
    EXPECT_EQ(scan.iconSize, 32.0);
    EXPECT_EQ(scan.color, kit::Color(0xFFFF0000));
    EXPECT_FALSE(idle.onPressed) << "no function: disabled";
    // These are values for a document that names neither field. The size falls back to 24, but the
    // padding does not fall back to the 8 of the palette form: it reads as zero insets.
    EXPECT_EQ(idle.iconSize, 24.0) << "a document without iconSize shows 24";
    EXPECT_EQ(idle.padding, kit::EdgeInsets{}) << "a document without padding reads zero insets";
    EXPECT_EQ(idle.mouseCursor, kit::MouseCursor::system(Qt::PointingHandCursor)) << "the click cursor, also disabled";
    EXPECT_TRUE(idle.enableFeedback);

    const auto fabs = scene.host.findElementsOfType<kit::FloatingActionButton>();
    ASSERT_EQ(fabs.size(), 2u);
    // The small button is 40 wide and the regular one 56. The second document has no mini field,
    // so a null there has to count as not small.
    EXPECT_NEAR(elementRect(fabs[0]).width(), 40, 0.5) << "mini";
    EXPECT_NEAR(elementRect(fabs[1]).width(), 56, 0.5) << "regular";

    // The taps aim at the icons inside the buttons and not at the buttons themselves, so the icon
    // must let the press through to its parent.
    scene.host.tap(scene.centre(5));
    scene.host.tap(scene.centre(9));
    scene.host.pump(std::chrono::milliseconds(300));
    ASSERT_EQ(scanned->calls.size(), 1u);
    EXPECT_TRUE(NoValue::isBlank(scanned->calls[0].args[0]));
    EXPECT_EQ(added->calls.size(), 1u);
    EXPECT_TRUE(scene.byId(4)->getValue(u"onPressed"_s).isFunction());
    // The key is missing from the written map altogether, which is more than being null. getValue
    // on the line before still gives the function, so it can be read at run time without entering
    // the document.
    EXPECT_TRUE(scene.byId(4)->toJson().asMap()->find(u"onPressed"_s) == nullptr) << "events are not written";
}

// In the editing application both kinds of button are disabled, and one without an icon or child
// shows its type's label so that it can be seen and picked.
TEST(IconButtonView, InTheDesignAppTheyAreDisabledAndEmptyOnesShowTheirName) {
    registerComponentFamilies();
    std::vector<ComponentRef> buttons;
    for (const QString& type : {u"IconButtonT"_s, u"FloatingActionButtonT"_s}) {
        ComponentRef b = ComponentTypeTable::create(type);
        // The parent is what places a button in the design application. It is held weakly, so the
        // vector above keeps the buttons alive and the application has to stay alive by other
        // means.
        b->parent = app_edit()->weak_from_this();
        buttons.push_back(b);
    }
    kit::OffscreenHost host({300, 300});
    showAlone(host, kit::make<kit::Column>({.children = {buttons[0]->builder(), buttons[1]->builder()}}));
    QStringList labels;
    for (const auto& [text, e] : shownTextElements(host))
        labels << text;
    EXPECT_EQ(labels, (QStringList{u"图标按钮"_s, u"浮动按钮"_s}));
    EXPECT_FALSE(
        static_cast<const kit::IconButton&>(host.findElementsOfType<kit::IconButton>()[0]->widget()).props.onPressed);
    EXPECT_FALSE(
        static_cast<const kit::FloatingActionButton&>(host.findElementsOfType<kit::FloatingActionButton>()[0]->widget())
            .props.onPressed);
}

namespace {

// The extra fields are pasted after the last fixed one, so they must begin with a comma; an empty
// string works too. The closing brace is added here, and the component always has the id 20 and
// the alias tile.
QString iconTextDoc(const QString& fields) {
    return uR"({"componentType":"WIconTextButtonT","componentId":20,"componentAlias":"tile","iconData":"help",
        "iconSize":28.0,"padding":{"top":8,"right":8,"bottom":8,"left":8},"separatorHeight":4.0,"inkWell":false)"_s +
           fields + u"}"_s;
}

} // namespace

// Checks the smallest box of 56 by 56, the height with a text line, and the place of the badge,
// which sits nearer to the corner when there is a text.
TEST(IconTextButtonView, BadgeAndMinimumBox) {
    struct Case {
        const char* name;
        QString fields;
        QString badge;
        double badgeInset;
        bool hasText;
    };
    const Case cases[] = {
        {"icon only", uR"(,"text":"","badge":"0")"_s, u"0"_s, 8, false},
        {"icon and text", uR"(,"text":"订单","badge":"12")"_s, u"12"_s, 4, true},
        {"no badge for the empty text", uR"(,"text":"订单","badge":"")"_s, QString(), 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In a column the tile's own column has no height to take and shrinks to its items.
        AppScene scene(uR"({"componentType":"ColumnT","componentId":3,"crossAxisAlignment":"start","children":[)"_s +
                       iconTextDoc(c.fields) + u"]}"_s);
        scene.lib->define(u"__tile_onTap"_s);
        scene.show();
        const kit::Rect box = scene.rect(20);
        EXPECT_GE(box.width(), 56 - 0.5);
        EXPECT_GE(box.height(), 56 - 0.5);
        // The icon with its padding needs just 8 + 28 + 8 = 44, so the minimum of 56 decides both
        // sides. With a text the height is the sum of padding, icon, separator, line and padding.
        if (!c.hasText) {
            EXPECT_NEAR(box.width(), 56, 0.5);
            EXPECT_NEAR(box.height(), 56, 0.5);
        } else {
            EXPECT_NEAR(box.height(), 8 + 28 + 4 + elementRect(textElement(scene.host, u"订单"_s)).height() + 8, 0.5);
        }
        if (c.badge.isEmpty()) {
            // An empty badge must leave no element behind, not even an empty text, which would be
            // counted here.
            EXPECT_EQ(shownTextElements(scene.host).size(), 1u) << "only the text line";
            continue;
        }
        kit::Element* badge = textElement(scene.host, c.badge);
        ASSERT_TRUE(badge);
        const kit::Rect r = elementRect(badge);
        EXPECT_NEAR(r.top - box.top, c.badgeInset, 0.5);
        // Measures the badge's label and not its pill. The label lies 4 inside the pill on the
        // right, so its distance from the box is 8 + 4 = 12 for an icon alone and 4 + 4 = 8 with a
        // text.
        EXPECT_NEAR(box.right - r.right, c.badgeInset + 4, 0.5) << "the label's own 4 inside the pill";
        EXPECT_EQ(textProps(badge).style->color, kit::Color(0xFFFFFFFF));
    }
}

// Without a handler the text always takes the theme's disabled colour, even over a textColor in
// the document, whereas an explicit iconColor is kept. With a handler the text colour counts, and
// an icon without a colour of its own takes the scheme's secondary.
TEST(IconTextButtonView, ColoursCursorAndTapFollowTheHandler) {
    // The expected colours come from the light theme, so the table follows a change of the theme.
    // It works only while the scene is shown with that same theme.
    const kit::ThemeData theme = kit::ThemeData::light();
    struct Case {
        const char* name;
        bool bound;
        QString fields;
        kit::Color icon;
        kit::Color text;
    };
    const Case cases[] = {
        {"no handler: disabled text whatever its colour, an explicit icon colour stays", false,
         uR"(,"text":"订单","textColor":4278190335,"iconColor":4294901760)"_s, kit::Color(0xFFFF0000),
         theme.disabledColor},
        {"no handler, no icon colour", false, uR"(,"text":"订单")"_s, theme.disabledColor, theme.disabledColor},
        {"handler: the text colour and the scheme's secondary", true, uR"(,"text":"订单","textColor":4278190335)"_s,
         theme.colorScheme.secondary, kit::Color(0xFF0000FF)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppScene scene(uR"({"componentType":"ColumnT","componentId":3,"children":[)"_s + iconTextDoc(c.fields) +
                       u"]}"_s);
        RecordingFunction* tapped = c.bound ? scene.lib->define(u"__tile_onTap"_s) : nullptr;
        scene.show();
        const auto icons = scene.host.findElementsOfType<kit::Icon>();
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_EQ(static_cast<const kit::Icon&>(icons[0]->widget()).props.color, c.icon);
        EXPECT_EQ(textProps(textElement(scene.host, u"订单"_s)).style->color, c.text);
        const auto regions = scene.host.findElementsOfType<kit::MouseRegion>();
        ASSERT_FALSE(regions.empty());
        // A tile may contain more than one mouse region, so it is enough that one of them carries
        // the expected cursor: the hand with a handler, the forbidden sign without.
        bool cursorSeen = false;
        for (kit::Element* e : regions)
            cursorSeen |= static_cast<const kit::MouseRegion&>(e->widget()).props.cursor ==
                          kit::MouseCursor::system(c.bound ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
        EXPECT_TRUE(cursorSeen);
        // The box's empty corner takes the tap too.
        const kit::Rect box = scene.rect(20);
        // A point 2 inside the corner lies within the padding of 8, where neither icon nor text is
        // drawn. The whole box has to answer the tap.
        scene.host.tap({box.left + 2, box.bottom - 2});
        scene.host.pump(std::chrono::milliseconds(300));
        if (tapped) {
            EXPECT_EQ(tapped->calls.size(), 1u);
        }
    }
}

// Two tiles in fixed parents: one with a text too long for a width of 120, and one with an
// alignment, which makes the box fill its parent instead of shrinking to its content.
TEST(IconTextButtonView, LongTextIsOneLineAndAnAlignmentFillsTheParent) {
    AppScene scene(uR"({"componentType":"ColumnT","componentId":3,"crossAxisAlignment":"start","children":[
        {"componentType":"SizedBoxT","componentId":4,"width":120.0,"child":)"_s +
                   iconTextDoc(uR"(,"text":"这是一个非常非常非常非常非常长的按钮文字")"_s) + uR"(},
        {"componentType":"SizedBoxT","componentId":5,"width":400.0,"height":100.0,"child":
          {"componentType":"WIconTextButtonT","componentId":21,"iconData":"help","iconSize":28.0,
           "padding":{"top":8,"right":8,"bottom":8,"left":8},"separatorHeight":4.0,"inkWell":false,
           "text":"右","alignment":"centerRight"}}]})"_s);
    scene.show();
    kit::Element* line = textElement(scene.host, u"这是一个非常非常非常非常非常长的按钮文字"_s);
    ASSERT_TRUE(line);
    EXPECT_EQ(textProps(line).maxLines, 1);
    EXPECT_EQ(textProps(line).overflow, kit::TextOverflow::ellipsis);
    // The line may use the parent's 120 less the padding of 8 on both sides, which leaves 104.
    EXPECT_LE(elementRect(line).width(), 120 - 16 + 0.5);

    const kit::Rect wide = scene.rect(21);
    EXPECT_NEAR(wide.width(), 400, 0.5) << "the box takes the parent's width";
    EXPECT_NEAR(wide.height(), 100, 0.5);
    const kit::Rect right = elementRect(textElement(scene.host, u"右"_s));
    // With the content at the right, the icon of 28 starts at 400 - 8 - 28 = 364. The single
    // character is centred under it and narrower, so its left edge lies further right; the extra 1
    // allows for rounding.
    EXPECT_GT(right.left, 400 - 8 - 28 - 1) << "content at the right edge";
}

namespace {

// Works like iconTextDoc: the fields follow the last fixed one and must begin with a comma. A
// field that is already fixed here, such as enabled, then occurs twice in the text, with the added
// one last.
QString menuDoc(const QString& fields) {
    return uR"({"componentType":"PopupMenuButtonT","componentId":30,"componentAlias":"more","elevation":5.0,
        "padding":{"top":2,"right":2,"bottom":2,"left":2},"enabled":true,"captureInheritedThemes":true)"_s +
           fields + u"}"_s;
}

} // namespace

// Opens the menu twice. The first time an entry is picked, which stores it and runs the handler;
// the second time the menu is left without a pick, which must change neither.
TEST(PopupMenuView, PickStoresTheEntryAndRunsTheHandler) {
    NavScene s(menuDoc(
        uR"(,"menuData":[{"icon":"edit","text":"编辑"},"删除",{"text":"编辑"},{"icon":"no_such","text":"空"},7])"_s));
    // Defined when the scene already stands, and without the update() that the back button test
    // needs, so the handler does not have to be known when the menu button is built.
    auto* picked = s.scene.lib->define(u"__more_onItemTap"_s);
    s.scene.host.pumpAndSettle();
    kit::Element* face = textElement(s.scene.host, u"屏幕菜单"_s);
    ASSERT_TRUE(face) << "neither child nor icon: the text face";
    s.tap(centreOf(elementRect(face)));
    // The menu is a route on the application's navigator, so opening it raises that count from 1
    // to 2. This makes the count a simple test for whether a menu is open.
    ASSERT_EQ(s.appRoutes(), 2u) << "the menu opened";
    // All five kinds of entry get a row of the same height: an icon with a label, a plain text, a
    // map without an icon, a map whose icon is unknown, and a number.
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(s.scene.host.globalRect(kit::valueKey(u"popup-row-"_s + QString::number(i))).height(), 25, 0.5)
            << i;
    EXPECT_TRUE(textElement(s.scene.host, u"删除"_s));
    EXPECT_TRUE(textElement(s.scene.host, u"{text: 编辑}"_s)) << "a map without icon shows its printed form";
    EXPECT_TRUE(textElement(s.scene.host, u"7"_s));

    s.scene.host.tapKey(kit::valueKey(u"popup-row-0"_s));
    s.scene.host.pumpAndSettle();
    EXPECT_EQ(s.appRoutes(), 1u) << "a pick closes the menu";
    ASSERT_EQ(picked->calls.size(), 1u);
    // The handler is not given the picked entry; its argument is blank. A script has to read the
    // component's item to learn what was chosen.
    EXPECT_TRUE(NoValue::isBlank(picked->calls[0].args[0]));
    // The entry itself is stored, not its label. Picking row 0 gives the whole map with icon and
    // text, so a reader of item must expect a map as well as a plain text.
    const Value item = s.scene.byId(30)->getValue(u"item"_s);
    ASSERT_TRUE(item.isMap());
    EXPECT_EQ(item.get(u"text").toString(), u"编辑"_s);
    EXPECT_EQ(base::jsonEncode(s.scene.byId(30)->toJson().get(u"onItemTap")), uR"("")"_s);

    // Closing without a pick changes nothing.
    s.tap(centreOf(elementRect(textElement(s.scene.host, u"屏幕菜单"_s))));
    ASSERT_EQ(s.appRoutes(), 2u);
    // A point near the bottom right corner of the 400 by 600 scene, away from the menu, so the tap
    // closes it without choosing a row.
    s.tap({390, 590});
    EXPECT_EQ(s.appRoutes(), 1u);
    EXPECT_EQ(picked->calls.size(), 1u);
    EXPECT_TRUE(s.scene.byId(30)->getValue(u"item"_s).isMap());
}

// Tells a face that is shown from a menu that opens. In each case the face is present and is
// tapped; the number of routes then shows whether the menu came up.
TEST(PopupMenuView, FacesAndMenusThatDoNotOpen) {
    struct Case {
        const char* name;
        QString fields;
        QString faceText;
        bool opens;
    };
    // Data that cannot be shown keeps the whole menu closed, even when just one label is of the
    // wrong kind. A label of 5 inside an icon entry is such a case, while a bare number as an
    // entry is printed, as the 7 in the test above. With both slots filled, the child wins.
    const Case cases[] = {
        {"both slots: only the child", uR"(,"menuData":["a"],"child":{"componentType":"TextT","data":"子"},
          "icon":{"componentType":"TextT","data":"图"})"_s,
         u"子"_s, true},
        {"disabled", uR"(,"menuData":["a"],"enabled":false)"_s, u"屏幕菜单"_s, false},
        {"data that is no list", uR"(,"menuData":"a")"_s, u"屏幕菜单"_s, false},
        {"a label that is no text", uR"(,"menuData":[{"icon":"edit","text":5}])"_s, u"屏幕菜单"_s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NavScene s(menuDoc(c.fields));
        kit::Element* face = textElement(s.scene.host, c.faceText);
        ASSERT_TRUE(face);
        // Matters for the first case, where an icon is given next to a child and must not be
        // drawn. The other cases have no such text at all.
        EXPECT_FALSE(textElement(s.scene.host, u"图"_s));
        s.tap(centreOf(elementRect(face)));
        EXPECT_EQ(s.appRoutes(), c.opens ? 2u : 1u);
        // Unusable data is passed over quietly: the tap must neither open a menu nor leave an
        // error in the host.
        EXPECT_TRUE(s.scene.host.errors().empty());
    }
}
