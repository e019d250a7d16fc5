// The application frame: routes from its table and generator, observers, the builder around the navigator, theme
// mode, locale resolution with fallback and the title; the corner ribbon; lifecycle listeners.
#include "kit/app/AppFrame.h"
#include "kit/app/AnimatedTheme.h"
#include "kit/app/AppLifecycle.h"
#include "kit/host/OffscreenHost.h"
#include "kit/navigation/Routes.h"
#include "kit/widgets/CornerBanner.h"
#include "kit/widgets/MediaQuery.h"
#include "kit/widgets/Text.h"

#include <gtest/gtest.h>

using namespace kit;
using namespace Qt::Literals::StringLiterals;

namespace {

// What a page saw in its latest build. The locale starts empty, so a page that never got built
// fails the comparison instead of matching a default.
struct Seen {
    std::optional<Locale> locale;
    Brightness brightness = Brightness::light;
    QString title;
};

// The values are written when the nested Builder runs, so they come from the context inside the
// page, below the theme and localizations. The closure keeps a reference: each test declares its
// Seen before the host, so that it is destroyed after the tree.
WidgetRef probe(Seen& seen, const QString& text) {
    return make<Builder>({.builder = [&seen, text](BuildContext& c) {
        seen.locale = Localizations::localeOf(c);
        seen.brightness = Theme::of(c).brightness;
        seen.title = AppTitle::of(c);
        return make<Text>({.data = text});
    }});
}

// Keeps route names in the order of their pushes, repeats included, so a test can check the order
// as well as the number.
class CountingObserver : public NavigatorObserver {
public:
    void didPush(const RouteRef& route, const RouteRef&) override { pushed.push_back(route->settings().name); }
    std::vector<QString> pushed;
};

// The initial route "/a" leaves two routes on the stack: "/" from the table, then "/a", which the
// table lacks and the generator supplies.
TEST(AppFrame, RoutesComeFromTheTableThenTheGeneratorAndObserversHearPushes) {
    Seen seen;
    auto key = GlobalKey<NavigatorState>::create();
    auto observer = std::make_shared<CountingObserver>();
    OffscreenHost host({300, 300});
    bool wrapped = false;
    host.setRoot(make<AppFrame>(
        {.navigatorKey = key,
         .initialRoute = u"/a"_s,
         .routes = {{u"/"_s, [&seen](BuildContext&) { return probe(seen, u"home"_s); }}},
         .onGenerateRoute = [&seen](const RouteSettings& s) -> RouteRef {
             // Null is how the generator declines a name. The later push of "/b" relies on it:
             // neither source knows that name, so the navigator throws.
             if (s.name != u"/a"_s) return nullptr;
             // The settings are handed on because the observer reads the route's name from them.
             return makePageRoute({.settings = s, .builder = [&seen](BuildContext&) { return probe(seen, u"a"_s); }});
         },
         .navigatorObservers = {observer},
         .builder =
             [&wrapped](BuildContext&, const WidgetRef& navigator) {
                 // The navigator has to be returned for the pages to stay in the tree; the flag
                 // merely proves that the builder ran.
                 wrapped = true;
                 return navigator;
             },
         .title = u"标题"_s}));
    host.pumpAndSettle();
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(observer->pushed, (std::vector<QString>{u"/"_s, u"/a"_s}));
    ASSERT_TRUE(key->currentState());
    EXPECT_EQ(key->currentState()->routes().size(), 2u);
    EXPECT_EQ(seen.title, u"标题"_s);
    EXPECT_THROW(key->currentState()->pushNamed(u"/b"_s), NavigatorError);
}

TEST(AppFrame, LocalesResolveWithFallback) {
    const std::vector<Locale> supported{{u"zh"_s, u"CH"_s}, {u"en"_s, u"US"_s}};
    struct Case {
        std::optional<Locale> wanted;
        std::optional<Locale> fallback;
        Locale shown;
    };
    // In order: an exact match; en_GB falling to en_US by language; fr_US falling to en_US by
    // country; fr_FR matching neither, so the first supported locale wins; no wish, so the
    // fallback is used; neither wish nor fallback, so the first supported locale again.
    const Case cases[] = {
        {Locale{u"en"_s, u"US"_s}, std::nullopt, {u"en"_s, u"US"_s}},
        {Locale{u"en"_s, u"GB"_s}, std::nullopt, {u"en"_s, u"US"_s}},
        {Locale{u"fr"_s, u"US"_s}, std::nullopt, {u"en"_s, u"US"_s}},
        {Locale{u"fr"_s, u"FR"_s}, std::nullopt, {u"zh"_s, u"CH"_s}},
        {std::nullopt, Locale{u"en"_s, u"US"_s}, {u"en"_s, u"US"_s}},
        {std::nullopt, std::nullopt, {u"zh"_s, u"CH"_s}},
    };
    for (const Case& c : cases) {
        Seen seen;
        OffscreenHost host({100, 100});
        host.setRoot(make<AppFrame>({.routes = {{u"/"_s, [&seen](BuildContext&) { return probe(seen, u"x"_s); }}},
                                     .locale = c.wanted,
                                     .fallbackLocale = c.fallback,
                                     .supportedLocales = supported}));
        host.pumpAndSettle();
        EXPECT_EQ(seen.locale, c.shown) << c.shown.name().toStdString();
    }
}

TEST(AppFrame, ThemeModeFollowsTheSystemOrIsFixed) {
    // Differs from the light theme in brightness alone, so the brightness a page reports tells
    // which theme was chosen.
    ThemeData dark = ThemeData::light();
    dark.brightness = Brightness::dark;
    struct Case {
        ThemeMode mode;
        Brightness system;
        Brightness shown;
    };
    // The two fixed modes are paired with the opposite system brightness; with equal values a
    // frame that wrongly followed the system would pass.
    const Case cases[] = {{ThemeMode::system, Brightness::dark, Brightness::dark},
                          {ThemeMode::system, Brightness::light, Brightness::light},
                          {ThemeMode::light, Brightness::dark, Brightness::light},
                          {ThemeMode::dark, Brightness::light, Brightness::dark}};
    for (const Case& c : cases) {
        Seen seen;
        OffscreenHost host({100, 100});
        MediaQueryData media;
        media.size = {100, 100};
        media.platformBrightness = c.system;
        host.setRoot(make<MediaQuery>(
            {.data = media,
             .child = make<AppFrame>({.routes = {{u"/"_s, [&seen](BuildContext&) { return probe(seen, u"x"_s); }}},
                                      .darkTheme = dark,
                                      .themeMode = c.mode})}));
        host.pumpAndSettle();
        EXPECT_EQ(seen.brightness, c.shown);
    }
}

TEST(AppFrame, ThemeChangesBlendOverTheirDuration) {
    ThemeData dark = ThemeData::light();
    dark.brightness = Brightness::dark;
    // The two themes need distinct canvas colours, or the checks for a colour between them would
    // mean nothing.
    dark.canvasColor = Color(0xFF000000);
    const ThemeData light = ThemeData::light();
    Seen seen;
    Color canvas{0};
    // Both modes build the same kind of tree with the same themes, so the second setRoot differs
    // in its mode and the frame can blend from what it showed before.
    auto frame = [&](ThemeMode mode) {
        return make<AppFrame>({.routes = {{u"/"_s,
                                           [&seen, &canvas](BuildContext& c) {
                                               canvas = Theme::of(c).canvasColor;
                                               return probe(seen, u"x"_s);
                                           }}},
                               .theme = light,
                               .darkTheme = dark,
                               .themeMode = mode});
    };
    OffscreenHost host({100, 100});
    host.setRoot(frame(ThemeMode::light));
    host.pumpAndSettle();
    EXPECT_EQ(canvas, light.canvasColor);
    host.setRoot(frame(ThemeMode::dark));
    // Stops inside the transition: the canvas is neither colour yet, while the brightness has
    // already switched, so at least half the blend is done.
    host.pump(std::chrono::milliseconds(100));
    EXPECT_NE(canvas, light.canvasColor);
    EXPECT_NE(canvas, dark.canvasColor);
    EXPECT_EQ(seen.brightness, Brightness::dark) << "settings other than colours switch half-way";
    host.pumpAndSettle();
    EXPECT_EQ(canvas, dark.canvasColor);

    // A quarter of the way the colour has moved by 0.25 but the brightness is still the light one;
    // at 1.0 the result must equal the dark theme in full.
    const ThemeData mid = lerpThemeData(light, dark, 0.25);
    EXPECT_EQ(mid.brightness, Brightness::light);
    EXPECT_EQ(mid.canvasColor, Color::lerp(light.canvasColor, dark.canvasColor, 0.25));
    EXPECT_EQ(lerpThemeData(light, dark, 1.0), dark);
}

TEST(CornerBanner, TheRibbonCrossesItsCornerAndLeavesInputToTheChild) {
    struct Case {
        BannerLocation location;
        TextDirection direction;
        Offset corner;
    };
    // Start and end depend on the text direction: topEnd is the right corner in left-to-right
    // text, but with rtl it becomes the left one, {0, 0}.
    const Case cases[] = {
        {BannerLocation::bottomEnd, TextDirection::ltr, {200, 200}},
        {BannerLocation::topStart, TextDirection::ltr, {0, 0}},
        {BannerLocation::topEnd, TextDirection::rtl, {0, 0}},
        {BannerLocation::bottomStart, TextDirection::ltr, {0, 200}},
    };
    for (const Case& c : cases) {
        int taps = 0;
        OffscreenHost host({200, 200});
        host.setRoot(make<CornerBanner>(
            {.message = u"瓦恩创造"_s,
             .location = c.location,
             .textDirection = c.direction,
             .child = make<GestureDetector>(
                 {.onTap = [&taps] { ++taps; },
                  .child = make<ColoredBox>({.color = Colors::white, .child = make<SizedBox>({})})})}));
        // On the diagonal, 23 pixels in from the corner: the ribbon's colour.
        const double dx = c.corner.dx == 0 ? 23 : 200 - 23;
        // For bottomStart the corner is {0, 200}, which gives the point (23, 177) and, mirrored,
        // (177, 23) for the opposite corner.
        const double dy = c.corner.dy == 0 ? 23 : 200 - 23;
        EXPECT_NE(host.pixel(dx, dy), QColor(Qt::white));
        EXPECT_EQ(host.pixel(100, 100), QColor(Qt::white));
        EXPECT_EQ(host.pixel(200 - dx, 200 - dy), QColor(Qt::white)) << "the opposite corner is clear";
        // The tap lands on the ribbon itself, yet the detector beneath must count it.
        host.tap({dx, dy});
        host.pumpAndSettle();
        EXPECT_EQ(taps, 1);
    }
}

TEST(AppLifecycle, ListenersHearChangesWhileTheyLive) {
    std::vector<AppLifecycleState> heard;
    {
        AppLifecycleObserver observer([&heard](AppLifecycleState s) { heard.push_back(s); });
        AppLifecycle::report(AppLifecycleState::inactive);
        // A repeat of the current state is not passed on, so "inactive" is heard once.
        AppLifecycle::report(AppLifecycleState::inactive);
        AppLifecycle::report(AppLifecycleState::hidden);
        EXPECT_EQ(AppLifecycle::current(), AppLifecycleState::hidden);
    }
    // The observer is gone by now, so this must not be heard. The state is shared through static
    // calls, and this report also leaves it at resumed for whatever runs next.
    AppLifecycle::report(AppLifecycleState::resumed);
    EXPECT_EQ(heard, (std::vector{AppLifecycleState::inactive, AppLifecycleState::hidden}));
}

} // namespace
