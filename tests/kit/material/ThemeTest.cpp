#include "kit/host/OffscreenHost.h"
#include "kit/material/Material.h"

#include <gtest/gtest.h>

using namespace kit;

namespace {

TEST(Theme, DependentsRebuildWhenTheThemeChanges) {
    OffscreenHost host({100, 100});
    int builds = 0;
    Color seen{};
    auto reader = make<Builder>({.builder = [&](BuildContext& c) {
        ++builds;
        seen = Theme::of(c).primaryColor;
        return make<SizedBox>({});
    }});
    host.setRoot(make<Theme>({.data = ThemeData::light(), .child = reader}));
    EXPECT_EQ(seen, Color(0xFF2196F3));
    host.setRoot(make<Theme>({.data = ThemeData::light(), .child = reader}));
    const int before = builds;
    host.setRoot(make<Theme>({.data = ThemeData::fromPrimary(Colors::red), .child = reader}));
    EXPECT_EQ(seen, Colors::red);
    EXPECT_GT(builds, before);
}

TEST(Material, PaintsItsColourInsideItsShape) {
    OffscreenHost host({100, 100});
    host.setRoot(make<ColoredBox>(
        {.color = Colors::white,
         .child = make<Center>({.child = make<SizedBox>({.width = 80,
                                                         .height = 80,
                                                         .child = make<Material>({.type = MaterialType::circle,
                                                                                  .color = Colors::blue})})})}));
    EXPECT_EQ(host.pixel(50, 50), Colors::blue.toQColor());
    EXPECT_EQ(host.pixel(12, 12), QColor(Qt::white));
}

TEST(Material, ElevationRunsToItsNewValueOnTheClock) {
    OffscreenHost host({100, 100});
    const auto key = valueKey(u"m");
    auto show = [&](double elevation) {
        host.setRoot(make<Material>({.key = key, .elevation = elevation, .child = make<SizedBox>({})}));
    };
    show(0);
    auto* render = dynamic_cast<RenderMaterial*>(host.findRenderBox(key));
    ASSERT_NE(render, nullptr);
    show(8);
    host.pump(std::chrono::milliseconds(100));
    EXPECT_GT(render->look().elevation, 0);
    EXPECT_LT(render->look().elevation, 8);
    host.pumpAndSettle();
    EXPECT_EQ(render->look().elevation, 8);
}

} // namespace
