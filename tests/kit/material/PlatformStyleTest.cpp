/*
 * Checks two defaults that depend on the theme: the system bar style an app bar reports, and
 * whether a list can be pulled past its top. The first test listens to SystemChrome, whose state
 * is shared between cases, while the second drags a list with a simulated pointer and reads its
 * scroll controller.
 */
#include "kit/host/OffscreenHost.h"
#include "kit/material/Scaffold.h"
#include "kit/material/Theme.h"
#include "kit/scroll/ScrollView.h"
#include "kit/widgets/GestureDetector.h"

#include <gtest/gtest.h>

using namespace kit;

namespace {

TEST(AppBar, ReportsTheSystemBarStyle) {
    ThemeData themed = ThemeData::light();
    // Only this copy of the light theme carries a style, so a match with its colour shows that the
    // bar took it from the theme.
    themed.appBarTheme.systemOverlayStyle = SystemUiOverlayStyle{.statusBarColor = Color(0xFF123456)};
    struct Case {
        const char* name;
        ThemeData theme;
        AppBar::Props bar;
        SystemUiOverlayStyle expected;
    };
    const Case cases[] = {
        {"dark bar: light icons",
         ThemeData::light(),
         {.backgroundColor = Color(0xFF0047B6)},
         SystemUiOverlayStyle::light()},
        {"light bar: dark icons", ThemeData::light(), {.backgroundColor = Colors::white}, SystemUiOverlayStyle::dark()},
        {"the theme's style", themed, {}, *themed.appBarTheme.systemOverlayStyle},
        {"the bar's own style wins",
         themed,
         {.systemOverlayStyle = SystemUiOverlayStyle::light()},
         SystemUiOverlayStyle::light()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before reported, so latestStyle() cannot pass on an old value.
        SystemChrome::reset();
        std::vector<SystemUiOverlayStyle> heard{};
        const int id = SystemChrome::addStyleListener([&heard](const SystemUiOverlayStyle& s) { heard.push_back(s); });
        OffscreenHost host({300, 200});
        host.setRoot(make<Theme>({.data = c.theme, .child = make<AppBar>(c.bar)}));
        host.pump();
        // The listener refers to heard, which ends with this pass of the loop, so it has to be
        // removed before then.
        SystemChrome::removeStyleListener(id);
        EXPECT_EQ(SystemChrome::latestStyle(), c.expected);
        // One frame must report the style once, without repeats.
        EXPECT_EQ(heard.size(), 1u);
    }
}

// Pulling a list down at its top: an iOS theme lets it move past the edge, the others hold it.
TEST(Theme, PlatformGivesTheDefaultScrollPhysics) {
    for (TargetPlatform platform : {TargetPlatform::iOS, TargetPlatform::android, TargetPlatform::windows}) {
        SCOPED_TRACE(int(platform));
        OffscreenHost host({300, 400});
        ViewGestures gestures{host.binding()};
        auto controller = std::make_shared<ScrollController>();
        ThemeData theme = ThemeData::light();
        theme.platform = platform;
        host.setRoot(make<GestureArenaScope>(
            {.arena = &gestures.arena(),
             .child = make<Theme>(
                 {.data = theme,
                  .child = make<ListView>(
                      {.scroll = {.controller = controller}, .itemCount = 30, .itemBuilder = [](BuildContext&, int) {
                           return make<SizedBox>({.height = 50});
                       }})})}));
        host.pointerDown({150, 100});
        for (int i = 1; i <= 5; ++i) {
            // Five steps of 20 take the pointer from y 100 to 200, a pull of 100 in all.
            host.pointerMove({150, 100.0 + 20 * i});
            host.pump(std::chrono::milliseconds(16));
        }
        // Read while the pointer is still down, because after release the list goes back to 0 on
        // iOS too.
        const double pulled = controller->offset();
        host.pointerUp();
        host.pumpAndSettle();
        if (platform == TargetPlatform::iOS)
            EXPECT_LT(pulled, 0);
        else
            EXPECT_EQ(pulled, 0);
        EXPECT_EQ(controller->offset(), 0);
    }
}

} // namespace
