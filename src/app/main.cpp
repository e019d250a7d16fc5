// varn-client [--offscreen --quit-after MS --png OUT.png [--type ALIAS=TEXT]... [--tap ALIAS]...] [--size WxH]
//             [--dev-mode N]
// The desktop client in its window. With --offscreen it runs headless on a frame clock for MS milliseconds and
// writes what the window would show to OUT.png; --type and --tap drive the newest application on screen (in the
// order given, each once its component shows), as varn-run does. --dev-mode stores DEV_MODE before it is read. Every
// in-app log line is also written to standard output.
#include "AppDriver.h"
#include "base/TextForm.h"
#include "engine/VarnAppBuild.h"
#include "host/HostStart.h"
#include "host/qoapplication/QoWebView.h"
#include "kit/host/OffscreenHost.h"
#include "kit/host/WindowHost.h"
#include "norm/TqNorm.h"

#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Options {
    bool offscreen = false;
    int quitAfterMs = 8000;
    QString png;
    kit::Size size{1280, 800};
    std::optional<int> devMode;
    // Taps and typing into the first application, in command-line order.
    std::vector<DriveStep> steps;
};

std::optional<Options> parseOptions(const QStringList& args) {
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (a == u"--offscreen"_s) {
            o.offscreen = true;
        } else if (a == u"--quit-after"_s && hasValue) {
            o.quitAfterMs = args[++i].toInt(&ok);
        } else if (a == u"--dev-mode"_s && hasValue) {
            o.devMode = args[++i].toInt(&ok);
        } else if (a == u"--tap"_s && hasValue) {
            o.steps.push_back({args[++i], std::nullopt});
        } else if (a == u"--type"_s && hasValue) {
            const auto step = typeStep(args[++i]);
            ok = step.has_value();
            if (ok) o.steps.push_back(*step);
        } else if (a == u"--png"_s && hasValue) {
            o.png = args[++i];
        } else if (a == u"--size"_s && hasValue) {
            const QStringList wh = args[++i].split(u'x');
            bool okH = false;
            ok = wh.size() == 2;
            if (ok) o.size = {wh[0].toDouble(&ok), wh[1].toDouble(&okH)};
            ok = ok && okH && o.size.width > 0 && o.size.height > 0;
        } else {
            ok = false;
        }
        if (!ok || o.quitAfterMs < 0) return std::nullopt;
    }
    if (!o.steps.empty() && !o.offscreen) return std::nullopt;
    return o;
}

void out(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Time a view is given to settle before the first step and after each one.
constexpr std::int64_t kSettleMs = 600;
constexpr std::int64_t kStepPatienceMs = 5000;

int runOffscreen(const Options& o, kit::WidgetRef root) {
    kit::OffscreenHost host(o.size);
    // The host's frame clock starts at a fixed date; set it to now and keep it with the real time, so that dates
    // (request signatures, time stamps) and timers are those of a windowed run.
    host.clock().advance(std::chrono::milliseconds(QDateTime::currentMSecsSinceEpoch() - host.clock().nowMs()));
    // Applications in the order they showed; a step drives the newest that is still open.
    std::vector<std::weak_ptr<AppT>> shown;
    const AppLoadListener previous = setAppLoadListener([&shown](const AppLoadOutcome& outcome) {
        if (outcome.app) shown.push_back(outcome.app);
    });
    const auto newest = [&shown]() -> std::shared_ptr<AppT> {
        for (auto it = shown.rbegin(); it != shown.rend(); ++it)
            if (auto app = it->lock()) return app;
        return nullptr;
    };
    host.setRoot(std::move(root));
    QElapsedTimer real;
    real.start();
    std::int64_t pumped = 0;
    const auto frame = [&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const std::int64_t now = real.elapsed();
        host.pump(std::chrono::milliseconds(now - pumped));
        pumped = now;
    };
    AppDriver driver(host, out, frame);
    std::size_t next = 0;
    std::int64_t due = -1;
    while (real.elapsed() < o.quitAfterMs) {
        frame();
        const auto app = newest();
        if (next >= o.steps.size() || !app) continue;
        if (due < 0) due = real.elapsed() + kSettleMs;
        // A step waits for its component to show (the next application may still be loading), but not forever.
        if (real.elapsed() < due || (!readyFor(host, *app, o.steps[next]) && real.elapsed() < due + kStepPatienceMs))
            continue;
        driver.run(*app, o.steps[next]);
        ++next;
        due = real.elapsed() + kSettleMs;
    }
    setAppLoadListener(previous);
    for (const QString& e : host.errors())
        out(u"view error: "_s + e);
    if (o.png.isEmpty()) return 0;
    if (!host.image().save(o.png, "PNG")) {
        out(u"png: cannot write "_s + o.png);
        return 1;
    }
    out(u"png: "_s + o.png);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const bool headless = [&] {
        for (int i = 1; i < argc; ++i)
            if (qstrcmp(argv[i], "--offscreen") == 0) return true;
        return false;
    }();
    if (headless) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Headless runs (often as root, without a GPU) need the web view's sandbox and GPU off.
    QoWebView::prepareProcess(headless);
    // A widget application: the web view of web applications renders through Qt's widgets.
    QApplication app(argc, argv);
    const auto options = parseOptions(app.arguments());
    if (!options) {
        std::fprintf(
            stderr,
            "usage: varn-client [--offscreen --quit-after MS --png OUT.png [--type ALIAS=TEXT]... [--tap ALIAS]...] "
            "[--size WxH] [--dev-mode N]\n");
        return 2;
    }
    // Lists arrive newest first and may bring several new lines at once: print those above the last one printed.
    // (Times come from the program's clock, which the headless run drives itself, so they are no guide.)
    struct Seen {
        std::int64_t time = -1;
        std::int64_t num = 0;
        QString text;
    };
    Seen last;
    const int listener = TqNorm::addPrintLogListener([&last](const TqNorm::LogList& list) {
        if (!list || list->empty()) return;
        std::vector<const Log*> fresh;
        for (const Log& entry : *list) {
            if (entry.time == last.time && entry.num == last.num && base::textForm(entry.log) == last.text) break;
            fresh.push_back(&entry);
        }
        for (auto it = fresh.rbegin(); it != fresh.rend(); ++it)
            out(u"log: "_s + base::textForm((*it)->log));
        const Log& newest = list->front();
        last = {newest.time, newest.num, base::textForm(newest.log)};
    });
    int code = 0;
    std::unique_ptr<kit::WindowHost> window;
    TqNorm::run([&] {
        kit::WidgetRef root = QCoro::waitFor(hostStart(nullptr, options->devMode));
        if (options->offscreen) {
            code = runOffscreen(*options, std::move(root));
            return;
        }
        window = std::make_unique<kit::WindowHost>();
        window->setTitle(AppShell::title);
        window->resize(int(options->size.width), int(options->size.height));
        window->setRoot(std::move(root));
        window->show();
        code = app.exec();
    });
    window.reset();
    TqNorm::removePrintLogListener(listener);
    return code;
}
