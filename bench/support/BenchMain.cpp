/*
 * Runs the registered benchmarks while a Qt application object is alive.
 */
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#ifdef VARN_BENCH_GUI
#include <QtGui/QGuiApplication>
#endif

int main(int argc, char** argv) {
#ifdef VARN_BENCH_GUI
    // Set before QGuiApplication, whose constructor picks the platform plugin; a non-empty value
    // already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
