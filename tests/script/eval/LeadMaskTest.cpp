// The guidance mask that scripts put over a component, as a user sees it in the window.
#include "engine/EngineTestSupport.h"

#include "component/ComponentFamilies.h"
#include "engine/AppRun.h"
#include "engine/AppShell.h"
#include "engine/AppT.h"
#include "engine/VarnAppBuild.h"
#include "kit/host/OffscreenHost.h"
#include "kit/rendering/RenderObject.h"
#include "kit/widgets/Text.h"
#include "norm/TqNorm.h"
#include "script/eval/EngineScripts.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using base::Value;

namespace {

// A white page with a red box 120 by 60 at (140, 200) and a green one in its top-left corner.
const char* const kDocument = R"({"componentType":"AppT","componentId":1,"appId":"guide","initialRoute":"/",
  "sourceCode":"var closer;\nshow(rect) { showLeadMask(target, '点这里提交', (r) { return {'top': r['bottom'] + 40, 'left': 20.0}; }, rect); }\nkeep() { closer = showLeadMask(target, '点这里提交', (r) { return {'top': 20.0, 'right': 20.0}; }); }\nclose() { closer(); }",
  "pageList":[
    {"componentType":"PageT","componentId":2,"routerPath":"/",
     "child":{"componentType":"ContainerT","componentId":3,"color":4294967295,
       "child":{"componentType":"StackT","componentId":4,"children":[
         {"componentType":"PositionedT","componentId":5,"left":0.0,"top":0.0,
          "child":{"componentType":"ContainerT","componentId":6,"width":40.0,"height":40.0,"color":4278255360}},
         {"componentType":"PositionedT","componentId":7,"left":140.0,"top":200.0,
          "child":{"componentType":"ContainerT","componentId":8,"componentAlias":"target",
                   "width":120.0,"height":60.0,"color":4294901760}}]}}}]})";

// Fixture that opens the cached document as a running application inside an offscreen window.
// Tests then call the script's functions through run() and judge the result by pixels and by the
// hint's position, so the coordinates they use follow from the layout in kDocument.
class LeadMask : public ::testing::Test {
protected:
    void SetUp() override {
        registerComponentFamilies();
        // Clearing the preparer first hands back the one that was set, which TearDown restores, so
        // that installing the engine's own does not leak into other tests.
        previous = setAppScriptPreparer({});
        installAppScriptPreparer();
        VarnAppRunCache::put(u"guide_PROD"_s, engine_test::json(kDocument));
        AppShellProps props;
        props.routes[u"/init"_s] = [](const Value&) { return kit::make<kit::SizedBox>(); };
        host.setRoot(AppShell::create(std::move(props)));
        host.pumpAndSettle();
        // The listener has to be in place before the application is opened, since the load outcome
        // arrives while the host is pumped. It captures this, so the earlier listener is put back
        // once the load has settled.
        const auto listener = setAppLoadListener([this](const AppLoadOutcome& o) { app = o.app; });
        AppShell::appShellPushOpenApp(u"varn://guide"_s);
        host.pumpAndSettle();
        setAppLoadListener(listener);
    }
    void TearDown() override {
        // Replacing the root takes the application's widgets out of the tree before the cache and
        // the preparer are reset.
        host.setRoot(kit::make<kit::SizedBox>());
        VarnAppRunCache::clear();
        TqNorm::clearPrintLog();
        setAppScriptPreparer(previous);
    }
    void run(const QString& name, std::vector<Value> args = {}) {
        auto fn = app->runTimeLib->function(name);
        // A fatal assertion here leaves only run(), not the test that called it.
        ASSERT_TRUE(fn) << name.toStdString();
        testing_support::runTask(fn->invoke(scriptArgs(args), nullptr));
        // Settling lets the mask's frames and fades finish, so callers can read final pixels
        // straight away.
        host.pumpAndSettle();
    }
    // The hint's rectangle in the window, empty when it is not shown.
    kit::Rect hint() const {
        // Finds the hint by its exact text and returns the first match, so a test closes one mask
        // before it opens another.
        for (kit::Element* e : host.findElementsOfType<kit::Text>())
            if (static_cast<const kit::Text&>(e->widget()).props.data == u"点这里提交"_s) {
                auto* box = static_cast<kit::RenderBox*>(e->findRenderObject());
                return kit::Rect::fromLTWH(box->localToGlobal({0, 0}).dx, box->localToGlobal({0, 0}).dy,
                                           box->size().width, box->size().height);
            }
        return {};
    }
    // All three channels must be low, so plain red, green or white does not count as dark.
    static bool dark(const QColor& c) { return c.red() < 100 && c.green() < 100 && c.blue() < 100; }
    // Whether some pixel of `r` is nearly white.
    bool hasWhite(const kit::Rect& r) const {
        // The bounds are cut to whole pixels, with bottom and right excluded. Pure red and green
        // have a lightness near 127, so they stay under the limit of 180.
        for (int y = int(r.top); y < int(r.bottom); ++y)
            for (int x = int(r.left); x < int(r.right); ++x)
                if (host.pixel(x, y).lightness() > 180) return true;
        return false;
    }

    AppScriptPreparer previous;
    engine_test::ToastRecorder toasts;
    // The window is 400 wide, which is what offsets from the right edge are measured against.
    kit::OffscreenHost host{{400, 600}};
    std::shared_ptr<AppT> app;
};

TEST_F(LeadMask, DarkensTheWindowAroundTheComponentWithTheHintEvenWhenTheCloseOperationIsDropped) {
    ASSERT_TRUE(app);
    ASSERT_EQ(host.pixel(300, 500), QColor(Qt::white));
    // The script keeps no hold of the close operation.
    run(u"show"_s, {Value(true)});
    EXPECT_TRUE(toasts.texts().isEmpty()) << toasts.texts().join(u'\n').toStdString();
    EXPECT_TRUE(dark(host.pixel(300, 500))) << "the window is darkened";
    EXPECT_TRUE(dark(host.pixel(20, 20))) << "the green box in the corner too";
    EXPECT_EQ(host.pixel(200, 230), QColor(Qt::red)) << "the component shows through the hole, sharp";
    EXPECT_GT(host.pixel(150, 230).red(), 240) << "the hole is the component's rectangle, with a soft edge";
    // This point is 2 pixels inside the box on both axes, so a square-cornered hole would show it
    // in full red.
    EXPECT_LT(host.pixel(142, 202).red(), 128) << "with rounded corners";
    EXPECT_TRUE(dark(host.pixel(200, 150))) << "dark above the hole";

    // The hint: white italic text 40 below the component's bottom, 20 from the left edge.
    const kit::Rect text = hint();
    ASSERT_FALSE(text.isEmpty());
    // The box ends at 200 + 60 = 260, and the script's callback adds 40 to the bottom it is given.
    EXPECT_DOUBLE_EQ(text.top, 300.0);
    EXPECT_DOUBLE_EQ(text.left, 20.0);
    EXPECT_TRUE(hasWhite(text)) << "white letters over the mask";

    // A tap anywhere closes it, after the fade.
    host.tap({300, 500});
    host.pumpAndSettle();
    EXPECT_EQ(host.pixel(300, 500), QColor(Qt::white));
    EXPECT_EQ(host.pixel(20, 20), QColor(Qt::green));
    EXPECT_TRUE(hint().isEmpty());
    EXPECT_TRUE(host.errors().empty());
}

TEST_F(LeadMask, ACircleHoleAndTheCloseOperation) {
    ASSERT_TRUE(app);
    run(u"show"_s, {Value(false)});
    // The circle's diameter is the component's longest side (120): it reaches above and below the box.
    EXPECT_EQ(host.pixel(200, 230), QColor(Qt::red));
    // The circle is centred on the box at (200, 230) with radius 60, so it spans 170 to 290
    // vertically. This point shows the white page.
    EXPECT_GT(host.pixel(200, 190).lightness(), 200) << "inside the circle, above the box";
    // It lies 59 across and 29 up from the centre, about 66 away and so beyond the radius of 60.
    EXPECT_LT(host.pixel(141, 201).red(), 160) << "the box's corner lies outside the circle";
    host.tap({300, 500});
    host.pumpAndSettle();
    EXPECT_TRUE(hint().isEmpty());

    // Here the script stores the close operation in its global closer, which lets a later,
    // separate call use it.
    run(u"keep"_s);
    const kit::Rect text = hint();
    ASSERT_FALSE(text.isEmpty());
    EXPECT_DOUBLE_EQ(text.top, 20.0);
    EXPECT_DOUBLE_EQ(text.right, 380.0) << "20 from the right edge";
    run(u"close"_s);
    EXPECT_TRUE(hint().isEmpty()) << "the script's close operation removes it";
    EXPECT_EQ(host.pixel(300, 500), QColor(Qt::white));
    // The script still holds the operation after the mask has gone; calling it again must raise no
    // error in the host.
    run(u"close"_s);
    EXPECT_TRUE(host.errors().empty());
}

} // namespace
