/*
 * Pulls a list down under a refresh indicator and follows the refresh from the drag to the
 * spinner's removal. The onRefresh handler stores the done callback instead of calling it, so the
 * test decides when the refresh ends and can look at the spinner before that.
 */
#include "kit/material/RefreshIndicator.h"
#include "kit/host/OffscreenHost.h"
#include "kit/material/Progress.h"
#include "kit/scroll/ScrollPhysics.h"
#include "kit/scroll/ScrollView.h"
#include "kit/widgets/GestureDetector.h"

#include <gtest/gtest.h>

using namespace kit;
using namespace Qt::Literals::StringLiterals;

namespace {

// A 400-high list under a refresh indicator: a pull of a quarter of the view (100) arms it.
TEST(RefreshIndicator, PullPastTheThresholdRefreshesUntilDone) {
    struct Case {
        const char* name;
        ScrollPhysicsRef physics;
        double pull;
        bool refreshes;
    };
    // Against the threshold of 100, a pull of 250 refreshes and one of 40 does not.
    const Case cases[] = {
        {"clamping, long pull", nullptr, 250, true},
        {"clamping, short pull", nullptr, 40, false},
        {"bouncing, long pull", std::make_shared<const BouncingScrollPhysics>(), 390, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OffscreenHost host({300, 400});
        ViewGestures gestures{host.binding()};
        std::function<void()> finish{};
        int refreshes = 0;
        host.setRoot(make<GestureArenaScope>(
            {.arena = &gestures.arena(),
             .child = make<RefreshIndicator>(
                 {.onRefresh =
                      [&](std::function<void()> done) {
                          ++refreshes;
                          finish = std::move(done);
                      },
                  .child = make<ListView>(
                      {.scroll = {.physics = c.physics}, .itemCount = 30, .itemBuilder = [](BuildContext&, int) {
                           return make<SizedBox>({.height = 50});
                       }})})}));
        const auto spinner = valueKey(u"refresh-spinner"_s);
        host.drag({150, 100}, {0, c.pull}, 10);
        // Fixed steps of time are used here because the refresh is still open: nothing ends it
        // until finish() is called below.
        host.pump(std::chrono::milliseconds(300));
        host.pump(std::chrono::milliseconds(300));
        EXPECT_EQ(refreshes, c.refreshes ? 1 : 0);
        if (!c.refreshes) {
            // A pull that was too short must also take its spinner away again.
            host.pumpAndSettle();
            EXPECT_EQ(host.findElement(spinner), nullptr);
            continue;
        }
        // The spinner rests 40 below the top while the refresh runs.
        const Rect shown = host.globalRect(spinner);
        EXPECT_NEAR(shown.top, 40 + 10, 0.5);
        // Calling an empty std::function throws, so the test stops here if no done callback was
        // handed over.
        ASSERT_TRUE(finish);
        finish();
        host.pumpAndSettle();
        EXPECT_EQ(host.findElement(spinner), nullptr);
        // A done() that comes late again changes nothing.
        finish();
        host.pumpAndSettle();
        // Still one: neither the end of the refresh nor the late second call may start another.
        EXPECT_EQ(refreshes, 1);
    }
}

} // namespace
