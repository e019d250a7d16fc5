// The smart tips as a user meets them: the help icon's colour, one bubble at a time whatever triggers it, the
// state events, hover entry and exit, the designer, and a rebuild while a bubble is open.
#include "ComponentScriptStub.h"

#include "component/middleWidget/SmartTipsM.h"
#include "engine/EditingEnvironmentType.h"
#include "kit/popup/ToastService.h"
#include "kit/widgets/Icon.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;
using component_test::AppScene;

namespace {

QString tipsDoc(const QString& keys = {}) {
    return uR"({"componentType":"SmartTipsT","componentId":3,"componentAlias":"help","tapShow":true,
        "cursorEntersShow":true,"showDirection":"topCenter","backgroundColor":4292143860,"horizontalOffset":0.0,
        "verticalOffset":0.0,"defaultText":"含税价")"_s +
           keys + u"}"_s;
}

// The colour of the child's icon (an icon component's glyph), else of the tip's own icon.
std::optional<kit::Color> iconColour(kit::OffscreenHost& host) {
    if (auto glyphs = host.findElementsOfType<kit::GlyphIcon>(); !glyphs.empty())
        return static_cast<const kit::GlyphIcon&>(glyphs[0]->widget()).props.color;
    auto icons = host.findElementsOfType<kit::Icon>();
    if (icons.empty()) return std::nullopt;
    return static_cast<const kit::Icon&>(icons[0]->widget()).props.color;
}

int bubbles() {
    return kit::ToastService::instance().groupCount(u"ArrowBubble"_s);
}

// The pointer's state changes as the script sees them.
std::vector<bool> states(const component_test::RecordingFunction* f) {
    std::vector<bool> out;
    for (const auto& c : f->calls)
        out.push_back(c.args[0].toBool(false));
    return out;
}

} // namespace

TEST(SmartTipsView, TapOpensOneBubbleAndTheIconTurnsBlueUntilItCloses) {
    AppScene scene(tipsDoc(), {300, 300});
    auto* changed = scene.lib->define(u"__help_onShowStateChange"_s);
    scene.show();
    EXPECT_EQ(iconColour(scene.host), kit::Color(0x8A000000));
    const kit::Offset at = scene.centre(3);
    scene.host.tap(at);
    scene.host.pumpAndSettle();
    EXPECT_EQ(bubbles(), 1);
    EXPECT_EQ(iconColour(scene.host), kit::Color(0xFF2196F3));
    EXPECT_EQ(states(changed), std::vector<bool>{true});

    // A rebuild of the component keeps the open bubble: a second trigger opens none.
    scene.byId(3)->setValue(u"defaultText"_s, Value(u"不含税"_s));
    scene.host.pump();
    scene.host.hover(at);
    scene.host.pump();
    EXPECT_EQ(bubbles(), 1);
    EXPECT_EQ(states(changed), std::vector<bool>{true});

    // A press anywhere closes it; the icon turns grey again a millisecond later.
    scene.host.tap({290, 290});
    scene.host.pumpAndSettle();
    EXPECT_EQ(bubbles(), 0);
    EXPECT_EQ(states(changed), (std::vector<bool>{true, false}));
    scene.host.pump(std::chrono::milliseconds(2));
    scene.host.pump();
    EXPECT_EQ(iconColour(scene.host), kit::Color(0x8A000000));
}

TEST(SmartTipsView, HoverOpensOnEntryAndClosesOnExit) {
    AppScene scene(tipsDoc(uR"(,"tapShow":false)"_s), {300, 300});
    auto* changed = scene.lib->define(u"__help_onShowStateChange"_s);
    scene.show();
    const kit::Offset at = scene.centre(3);
    for (int round = 0; round < 2; ++round) {
        scene.host.hover(at);
        scene.host.pumpAndSettle();
        EXPECT_EQ(bubbles(), 1) << round;
        scene.host.hover({290, 290});
        scene.host.pumpAndSettle();
        EXPECT_EQ(bubbles(), 0) << round;
    }
    EXPECT_EQ(states(changed), (std::vector<bool>{true, false, true, false}));
}

TEST(SmartTipsView, ChildIsNeverRecolouredAndTheDesignerOpensNothing) {
    AppScene scene(tipsDoc(uR"(,"child":{"componentType":"IconT","componentId":4,"icon":"info","size":20.0,
        "color":4294901760})"_s),
                   {300, 300});
    scene.show();
    scene.host.tap(scene.centre(3));
    scene.host.pumpAndSettle();
    EXPECT_EQ(bubbles(), 1);
    EXPECT_EQ(iconColour(scene.host), kit::Color(0xFFFF0000));
    kit::ToastService::instance().closeAll();
    scene.host.pumpAndSettle();

    AppT* design = app_edit();
    const ComponentRef designed =
        Component::parseJson(design, base::jsonDecode(tipsDoc()), design->editCpe(), u"child"_s);
    ASSERT_TRUE(designed);
    kit::OffscreenHost host({300, 300});
    host.setRoot(kit::make<kit::Align>({.alignment = kit::Alignment::topLeft(), .child = designed->builder()}));
    host.pump();
    host.tap({9, 9});
    host.hover({9, 9});
    host.pumpAndSettle();
    EXPECT_EQ(kit::ToastService::instance().groupCount(u"ArrowBubble"_s), 0);
    EXPECT_EQ(iconColour(host), kit::Color(0x8A000000));
}
