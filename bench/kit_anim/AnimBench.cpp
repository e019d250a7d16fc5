// One animation frame (ticks, build, layout, paint) of 1,000 animated containers at 1280x800, and the blending of
// decorations and transforms that each such frame does.

#include "kit/animation/Tween.h"
#include "kit/host/OffscreenHost.h"
#include "kit/painting/Canvas.h"
#include "kit/widgets/ImplicitAnimations.h"
#include "kit/widgets/Layout.h"

#include <QtGui/QGuiApplication>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace kit;
using namespace std::chrono_literals;

namespace {

constexpr int kBoxes = 1000;

WidgetRef grid(bool grown) {
    WidgetList children;
    children.reserve(kBoxes);
    for (int i = 0; i < kBoxes; ++i)
        children.push_back(make<AnimatedContainer>({.width = grown ? 30 : 10,
                                                    .height = grown ? 20 : 10,
                                                    .color = grown ? Color(0xFF2196F3) : Color(0xFFFF5722),
                                                    .duration = 1h}));
    return make<Wrap>({.spacing = 2, .runSpacing = 2, .children = std::move(children)});
}

// Views need a GUI application; made once, on first use.
void ensureApplication() {
    static int argc = 1;
    static char name[] = "bench_kit_anim";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
}

void animatedFrame(benchmark::State& state) {
    ensureApplication();
    OffscreenHost host({1280, 800});
    host.setRoot(grid(false));
    host.setRoot(grid(true));
    host.pump();
    for (auto _ : state)
        host.pump(16ms);
}
BENCHMARK(animatedFrame)->Unit(benchmark::kMillisecond);

// A frame of a page whose card casts a dialog's shadow (elevation 24) over a box that animates under it, so that
// the card and its shadow are painted every frame. With 0 the kept blurs are forgotten before each frame, as a
// canvas that blurs every shadow anew would paint it.
void shadowOverAnimation(benchmark::State& state) {
    ensureApplication();
    OffscreenHost host({1280, 800});
    const auto page = [](bool on) {
        return make<Stack>(
            {.children = {make<AnimatedContainer>({.width = 1280,
                                                   .height = 800,
                                                   .color = on ? Color(0xFF2196F3) : Color(0xFFFF5722),
                                                   .duration = 480ms}),
                          make<Positioned>({.left = 360,
                                            .top = 240,
                                            .child = make<DecoratedBox>(
                                                {.decoration = BoxDecoration{.color = Color(0xFFFFFFFF),
                                                                             .borderRadius = BorderRadius::circular(4),
                                                                             .boxShadow = shadowsForElevation(24)},
                                                 .child = make<SizedBox>({.width = 560, .height = 320})})})}});
    };
    bool on = false;
    host.setRoot(page(on));
    int frame = 0;
    for (auto _ : state) {
        // The colour goes back and forth, changing at every frame.
        if (frame++ % 30 == 0) host.setRoot(page(on = !on));
        if (state.range(0) == 0) clearKeptBlurs();
        host.pump(16ms);
    }
}
BENCHMARK(shadowOverAnimation)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void decorationLerp(benchmark::State& state) {
    const Decoration a = BoxDecoration{.color = Color(0xFF000000),
                                       .border = Border::all(Color(0xFF333333), 1),
                                       .borderRadius = BorderRadius::circular(2),
                                       .boxShadow = shadowsForElevation(2)};
    const Decoration b = BoxDecoration{
        .color = Color(0xFFFFFFFF), .borderRadius = BorderRadius::circular(12), .boxShadow = shadowsForElevation(8)};
    double t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lerpDecoration(a, b, t));
        t = t < 1 ? t + 0.001 : 0;
    }
}
BENCHMARK(decorationLerp);

void matrixLerp(benchmark::State& state) {
    const Matrix4 a = Matrix4::identity();
    const Matrix4 b = Matrix4::translationValues(100, 20) * Matrix4::rotationZ(1.2) * Matrix4::diagonal3Values(3, 2);
    double t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lerpMatrix(a, b, t));
        t = t < 1 ? t + 0.001 : 0;
    }
}
BENCHMARK(matrixLerp);

} // namespace

BENCHMARK_MAIN();
