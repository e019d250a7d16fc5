// The app bar's own back button in each navigation state: the application's navigator inside the navigator that
// holds the application.
#include "base/Json.h"
#include "component/ComponentFamilies.h"
#include "component/widget/AppBarT.h"
#include "component/widget/ScaffoldT.h"
#include "engine/AppT.h"
#include "engine/EditingEnvironmentType.h"
#include "engine/PageT.h"
#include "kit/host/OffscreenHost.h"
#include "kit/navigation/Navigator.h"
#include "kit/navigation/Routes.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/SystemChrome.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// barExtra is pasted inside the app bar object after its other keys, so it has to start with a
// comma. The body colour 4294967295 is 0xFFFFFFFF, opaque white.
QString scaffoldDoc(bool imply, bool endDrawer, bool leading, const QString& barExtra = {}) {
    return uR"({"componentType":"ScaffoldT","componentAlias":"sc","primary":false,"extendBody":false,
        "extendBodyBehindAppBar":false,"drawerEnableOpenDragGesture":true,"endDrawerEnableOpenDragGesture":true,
        "appBar":{"componentType":"AppBarT","componentAlias":"bar","automaticallyImplyLeading":)"_s +
           (imply ? u"true"_s : u"false"_s) +
           (leading ? uR"(,"leading":{"componentType":"SizedBoxT","componentAlias":"lead","width":24})"_s : QString()) +
           barExtra + uR"(},"body":{"componentType":"ContainerT","color":4294967295})"_s +
           (endDrawer ? uR"(,"endDrawer":{"componentType":"ContainerT","width":100})"_s : QString()) + u"}"_s;
}

// Without a transition no page is left sliding in or out while the tests look at the tree.
kit::RouteRef plainRoute(const kit::RouteSettings& settings, kit::WidgetBuilder builder) {
    return kit::makePageRoute(
        {.settings = settings, .builder = std::move(builder), .transition = kit::PageTransition::none});
}

// The route counts are 1 or 2, and the scene compares them with 2 to choose its starting routes.
// The button field means the component's own back button, so it is false where the toolkit's bar
// provides one.
struct BackCase {
    int outerRoutes;
    int appRoutes;
    bool imply;
    bool endDrawer;
    bool button;
    // After a press: the routes left in the holding navigator and in the application's navigator.
    int outerAfter;
    // This is checked only if the holding navigator kept its routes; otherwise the application and
    // its navigator are gone.
    int appAfter;
};

// The bar's page on top of the application's navigator, which may itself stand over a host page.
struct BackScene {
    explicit BackScene(const BackCase& c, bool design = false, bool leading = false, const QString& barExtra = {}) {
        registerComponentFamilies();
        const QString scaffold = scaffoldDoc(c.imply, c.endDrawer, leading, barExtra);
        // In design mode the scaffold is parsed straight into the designer's application.
        // Otherwise a whole application document is parsed, and the scaffold is the child of its
        // first page.
        if (design) {
            AppT* edit = app_edit();
            root = Component::parseJson(edit, base::jsonDecode(scaffold), edit->editCpe(), u"child"_s);
        } else {
            app = Component::parseJson(nullptr,
                                       base::jsonDecode(uR"({"componentType":"AppT","pageList":[
                                           {"componentType":"PageT","routerPath":"/","child":)"_s +
                                                        scaffold + u"}]}"_s),
                                       nullptr, {});
            root = static_cast<AppT&>(*app).pages().at(0)->slotChild(u"child"_s);
        }
        // The casts are unchecked and rely on the document having a ScaffoldT as its root and an
        // AppBarT as its app bar.
        scaffoldT = std::static_pointer_cast<ScaffoldT>(root);
        bar = std::static_pointer_cast<AppBarT>(scaffoldT->appBar);
        // The builder holds its own reference to the scaffold, so the page can be built as long as
        // the route exists.
        auto barPage = [s = scaffoldT](kit::BuildContext&) { return s->builder(); };
        auto box = [](kit::BuildContext&) { return kit::make<kit::ColoredBox>({.color = kit::Colors::grey}); };
        // Starting at "/second" makes the navigator open "/" and then "/second", which gives two
        // routes. The generator below puts the bar's page on the top one and a grey box under it.
        const QString appTop = c.appRoutes == 2 ? u"/second"_s : u"/"_s;
        auto appNavigator = [this, appTop, barPage, box](kit::BuildContext&) {
            return kit::make<kit::Navigator>({.key = appKey,
                                              .initialRoute = appTop,
                                              .onGenerateRoute = [appTop, barPage, box](const kit::RouteSettings& s) {
                                                  return plainRoute(s, s.name == appTop ? kit::WidgetBuilder(barPage)
                                                                                        : kit::WidgetBuilder(box));
                                              }});
        };
        // The same scheme one level up: with "/app" on top the application's navigator stands over
        // a grey host page, and with "/" it is the only route.
        const QString outerTop = c.outerRoutes == 2 ? u"/app"_s : u"/"_s;
        host.setRoot(kit::make<kit::GestureArenaScope>(
            {.arena = &gestures.arena(),
             .child = kit::make<kit::Navigator>(
                 {.key = outerKey,
                  .initialRoute = outerTop,
                  .onGenerateRoute = [outerTop, appNavigator, box](const kit::RouteSettings& s) {
                      return plainRoute(s, s.name == outerTop ? kit::WidgetBuilder(appNavigator)
                                                              : kit::WidgetBuilder(box));
                  }})}));
        host.pumpAndSettle();
    }
    // The key belongs to the component's own button, so the back button of the toolkit's bar is
    // not counted.
    bool hasOwnButton() { return host.findElement(kit::valueKey(u"appbar-back"_s)) != nullptr; }
    std::size_t outerRoutes() { return outerKey->currentState()->routes().size(); }
    // Valid only while the application's navigator is in the tree, as its key has no state to give
    // after that.
    std::size_t appRoutes() { return appKey->currentState()->routes().size(); }

    // Declared before the other members, so it is built first, as gestures is taken from it, and
    // destroyed last.
    kit::OffscreenHost host{{360, 640}};
    // The host's own: it outlives the tree whose recognisers leave it.
    kit::ViewGestures& gestures = host.services().gestures();
    std::shared_ptr<const kit::GlobalKey<kit::NavigatorState>> outerKey = kit::GlobalKey<kit::NavigatorState>::create();
    std::shared_ptr<const kit::GlobalKey<kit::NavigatorState>> appKey = kit::GlobalKey<kit::NavigatorState>::create();
    ComponentRef app;
    ComponentRef root;
    std::shared_ptr<ScaffoldT> scaffoldT;
    std::shared_ptr<AppBarT> bar;
};

// On the application's first page the button closes the application if a host page lies beneath.
// On a later page it goes back one page inside the application: with 2 outer and 2 inner routes
// and an end drawer, a press leaves 2 and 1. Without automaticallyImplyLeading there is no button.
TEST(AppBarBack, ButtonFollowsTheNavigationState) {
    const std::vector<BackCase> cases = {
        // First page of an application opened over a host page: the button leaves the application.
        {2, 1, true, false, true, 1, 1},
        {2, 1, false, false, false, 2, 1},
        // Nothing to go back to.
        {1, 1, true, false, false, 1, 1},
        // A later page: the toolkit's bar shows its own back button, unless an end drawer takes its place.
        {1, 2, true, false, false, 1, 2},
        {1, 2, true, true, true, 1, 1},
        {2, 2, true, true, true, 2, 1},
        {1, 2, false, true, false, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "outer " << c.outerRoutes << ", app " << c.appRoutes << ", imply " << c.imply
                                        << ", end drawer " << c.endDrawer);
        BackScene s(c);
        ASSERT_TRUE(s.bar);
        EXPECT_EQ(s.hasOwnButton(), c.button);
        // Cases without the button press nothing, so their expected counts are the starting ones.
        if (c.button) {
            s.host.tapKey(kit::valueKey(u"appbar-back"_s));
            s.host.pumpAndSettle();
        }
        EXPECT_EQ(s.outerRoutes(), std::size_t(c.outerAfter));
        // If the press closed the application, its navigator has left the tree and its routes can
        // no longer be read.
        if (s.outerRoutes() == std::size_t(c.outerRoutes)) {
            EXPECT_EQ(s.appRoutes(), std::size_t(c.appAfter));
        }
        EXPECT_TRUE(s.host.errors().empty());
    }
}

TEST(AppBarBack, DecisionIsTakenOnceAndNeverInTheDesigner) {
    BackScene first({2, 1, true, false, true, 1, 1});
    EXPECT_TRUE(first.hasOwnButton());
    // A bar built with this value from the start would have no button, so finding it afterwards
    // shows that the rebuild did not decide again.
    first.bar->setValue(u"automaticallyImplyLeading"_s, false);
    first.host.pumpAndSettle();
    EXPECT_TRUE(first.hasOwnButton()) << "a later build keeps the button it decided on";

    // Same routes and flags as the first scene, which did show the button, so the design mode
    // alone makes the difference.
    BackScene design({2, 1, true, false, false, 2, 1}, true);
    ASSERT_TRUE(design.bar);
    EXPECT_FALSE(design.hasOwnButton()) << "the designer's application never gets a back button";

    BackScene led({2, 1, true, false, false, 2, 1}, false, true);
    EXPECT_FALSE(led.hasOwnButton()) << "a leading component takes the place of the button";
    // The component's object address serves as its key, and a rectangle with some area shows that
    // it was laid out and not just created.
    EXPECT_FALSE(led.host.globalRect(kit::objectKey(led.bar->leading.get())).isEmpty()) << "and is shown";
}

// The bar's own style of the system bars reaches the window; without one the bar's colour decides.
TEST(AppBarT, PassesItsSystemBarStyleToTheWindow) {
    // The first case leaves the choice to the white bar colour; the second sets a style that
    // contradicts it, so light icons can only come from the style. The colour 4294198070 is
    // 0xFFF44336, an opaque red.
    const struct {
        const char* name;
        QString bar;
        kit::SystemUiOverlayStyle expected;
    } cases[] = {
        {"a white bar without a style of its own: dark icons", uR"(,"backgroundColor":4294967295)"_s,
         kit::SystemUiOverlayStyle::dark()},
        {"the bar's own style, light icons over the white bar", uR"(,"backgroundColor":4294967295,
             "systemOverlayStyle":{"statusBarColor":4294198070,"statusBarIconBrightness":"light"})"_s,
         kit::SystemUiOverlayStyle{.statusBarColor = kit::Color(4294198070u),
                                   .statusBarIconBrightness = kit::Brightness::light}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The latest style is shared by the whole process. Without the reset a style left by an
        // earlier scene could satisfy the check.
        kit::SystemChrome::reset();
        BackScene s({1, 1, true, false, false, 1, 1}, false, false, c.bar);
        ASSERT_TRUE(s.bar);
        const auto style = kit::SystemChrome::latestStyle();
        ASSERT_TRUE(style);
        EXPECT_EQ(style->statusBarColor, c.expected.statusBarColor);
        EXPECT_EQ(style->statusBarIconBrightness, c.expected.statusBarIconBrightness);
    }
}

} // namespace
