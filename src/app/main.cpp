// varn-client [--offscreen --quit-after MS --png OUT.png [--type ALIAS=TEXT]... [--tap ALIAS]...
//             [--drag ALIAS:DX,DY]...] [--size WxH] [--dev-mode N] [--layout-file PATH]
// The desktop client in its window. With --offscreen it runs headless on a frame clock for MS milliseconds and
// writes what the window would show to OUT.png; --type, --tap and --drag drive the newest application on screen (in
// the order given, each once its component shows), as varn-run does. --dev-mode stores DEV_MODE before it is read.
// Every in-app log line is also written to standard output. --layout-file keeps PATH saying what the window shows (the
// newest application's components and the view's labelled boxes with their rectangles), for tests that drive a window.
#include "AppDriver.h"
#include "base/Clock.h"
#include "base/TextForm.h"
#include "engine/AppT.h"
#include "engine/VarnAppBuild.h"
#include "host/HostStart.h"
#include "host/qoapplication/QoWebView.h"
#include "kit/focus/Focus.h"
#include "kit/host/OffscreenHost.h"
#include "kit/host/WindowHost.h"
#include "kit/navigation/BackKey.h"
#include "kit/popup/ToastService.h"
#include "kit/rendering/Semantics.h"
#include "norm/LogEcho.h"
#include "norm/SecretMask.h"
#include "norm/TqNorm.h"
#include "platform/DataFolderLock.h"
#include "platform/Settings.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QSaveFile>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Options {
    bool offscreen = false;
    int quitAfterMs = 8000;
    QString png;
    kit::Size size{1280, 800};
    std::optional<int> devMode;
    // Kept up to date with what the window shows (component layout and labelled boxes), for a test that drives it.
    QString layoutFile;
    // Taps, drags and typing into the first application, in command-line order.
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
        } else if (a == u"--drag"_s && hasValue) {
            const auto step = dragStep(args[++i]);
            ok = step.has_value();
            if (ok) o.steps.push_back(*step);
        } else if (a == u"--type"_s && hasValue) {
            const auto step = typeStep(args[++i]);
            ok = step.has_value();
            if (ok) o.steps.push_back(*step);
        } else if (a == u"--png"_s && hasValue) {
            o.png = args[++i];
        } else if (a == u"--layout-file"_s && hasValue) {
            o.layoutFile = args[++i];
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

// The applications in the order they showed, while it lives.
class ShownApps {
public:
    ShownApps()
        : previous_(setAppLoadListener([this](const AppLoadOutcome& outcome) {
            if (outcome.app) shown_.push_back(outcome.app);
        })) {}
    ~ShownApps() { setAppLoadListener(previous_); }
    ShownApps(const ShownApps&) = delete;
    ShownApps& operator=(const ShownApps&) = delete;
    // The newest that is still open.
    std::shared_ptr<AppT> newest() const {
        for (auto it = shown_.rbegin(); it != shown_.rend(); ++it)
            if (auto app = it->lock()) return app;
        return nullptr;
    }

private:
    std::vector<std::weak_ptr<AppT>> shown_;
    AppLoadListener previous_;
};

// A file that says what the view shows: the newest application's components as varn-run's layout prints them, then
// every labelled box of the view's semantics ("label" rect=(x, y, WxH), with "tap" where a tap acts), all in view
// coordinates. A window's file starts with whether it has the keyboard ("window: active" or "window: inactive").
// Rewritten whole (by rename) when it changes, so a reader never sees half of it.
class LayoutFile {
public:
    LayoutFile(QString path, kit::ViewBinding& binding, const ShownApps& apps, const QWindow* window = nullptr,
               const kit::FocusManager* focus = nullptr)
        : path_(std::move(path))
        , binding_(binding)
        , apps_(apps)
        , window_(window)
        , focus_(focus) {}

    void update() {
        QStringList lines;
        const auto add = [&lines](const QString& line) { lines << line; };
        if (window_) lines << (window_->isActive() ? u"window: active"_s : u"window: inactive"_s);
        // Where the keyboard focus is: the box of the focused control, for a test that drives the view by keys.
        if (focus_) {
            const kit::FocusNode* node = focus_->primaryFocus();
            const auto at = node && node->rectOf ? node->rectOf() : std::nullopt;
            lines << (at ? u"focus: rect="_s + rectText(*at) : u"focus: none"_s);
        }
        if (const auto app = apps_.newest()) {
            lines << u"app: "_s + app->appId.value_or(QString());
            lines << u"layout:"_s;
            printLayout(*app, 1, add);
        }
        lines << u"semantics:"_s;
        addNode(binding_.updateSemantics().root(), 1, lines);
        const QByteArray text = lines.join(u'\n').toUtf8() + '\n';
        if (text == written_) return;
        QSaveFile file(path_);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) return;
        written_ = text;
    }

private:
    static void addNode(const kit::SemanticsNode& node, int depth, QStringList& lines) {
        if (!node.label.isEmpty()) {
            QString line = QString(depth * 2, u' ') + u'"' + secretMask::maskText(node.label) + u"\" rect="_s +
                           rectText(node.rect);
            if (node.hasAction(kit::SemanticsAction::tap)) line += u" tap"_s;
            lines << line;
        }
        for (const auto& child : node.children)
            addNode(child, depth + 1, lines);
    }

    QString path_;
    kit::ViewBinding& binding_;
    const ShownApps& apps_;
    const QWindow* window_;
    const kit::FocusManager* focus_;
    QByteArray written_;
};

// Time a view is given to settle before the first step and after each one.
constexpr std::int64_t kSettleMs = 600;
constexpr std::int64_t kStepPatienceMs = 5000;
// Frames of an animation, as a display refreshes them.
constexpr std::int64_t kFrameMs = 16;

// A window needs a display: without one, say how to run headless instead of Qt's bare "could not connect".
bool displayMissing() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb")) return false;
    if (platform.isEmpty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return false;
    return qEnvironmentVariableIsEmpty("DISPLAY");
}

// Qt warns on every start when the session has no runtime folder (a root shell, a service): give it the private
// folder it would fall back to.
void ensureRuntimeFolder() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    const QByteArray dir = QDir::tempPath().toLocal8Bit() + "/runtime-" + QByteArray::number(uint(geteuid()));
    ::mkdir(dir.constData(), 0700);
    struct stat st{};
    if (::stat(dir.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
        (st.st_mode & 0777) == 0700)
        qputenv("XDG_RUNTIME_DIR", dir);
}

int runOffscreen(const Options& o, kit::WidgetRef root) {
    kit::OffscreenHost host(o.size);
    // Frames and timers on the host's clock; a script's spans and its processor time on the machine's, which go on
    // while it computes, so that a long script turns the loop and one that never ends is stopped.
    base::MachineSpanClock spans(host.clock());
    const base::ClockOverride useSpans(spans);
    const auto back = shellBackKeys(host.binding());
    // The host's frame clock starts at a fixed date; set it to now and keep it with the real time, so that dates
    // (request signatures, time stamps) and timers are those of a windowed run.
    host.clock().advance(std::chrono::milliseconds(QDateTime::currentMSecsSinceEpoch() - host.clock().nowMs()));
    // A step drives the newest application that is still open.
    ShownApps shown;
    const auto newest = [&shown] { return shown.newest(); };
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
    // Between frames the loop sleeps until an event comes (a reply, a socket) or the next thing falls due: a timer
    // of the host's clock, a scheduled frame, the next step or the end of the run.
    const auto idle = [&](std::int64_t untilMs) {
        std::int64_t wait = std::min<std::int64_t>(untilMs, o.quitAfterMs) - real.elapsed();
        if (host.hasScheduledFrame()) wait = std::min(wait, kFrameMs);
        if (const auto timer = host.clock().untilNextDue())
            wait = std::min<std::int64_t>(wait, (timer->count() + 999) / 1000);
        if (wait <= 0) return;
        QTimer wake;
        wake.setSingleShot(true);
        wake.setTimerType(Qt::PreciseTimer);
        wake.start(static_cast<int>(wait));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    AppDriver driver(host, out, frame);
    std::size_t next = 0;
    std::int64_t due = -1;
    while (real.elapsed() < o.quitAfterMs) {
        frame();
        const auto app = newest();
        if (next >= o.steps.size() || !app) {
            idle(o.quitAfterMs);
            continue;
        }
        if (due < 0) due = real.elapsed() + kSettleMs;
        if (real.elapsed() < due) {
            idle(due);
            continue;
        }
        // A step waits for its component to show (the next application may still be loading), but not forever.
        if (!readyFor(host, *app, o.steps[next]) && real.elapsed() < due + kStepPatienceMs) {
            idle(due + kStepPatienceMs);
            continue;
        }
        driver.run(*app, o.steps[next]);
        ++next;
        due = real.elapsed() + kSettleMs;
    }
    if (!o.layoutFile.isEmpty()) LayoutFile(o.layoutFile, host.binding(), shown).update();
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
    if (!headless && displayMissing()) {
        std::fputs("varn-client: there is no display to open a window on (DISPLAY is not set).\n"
                   "Run it headless with --offscreen, e.g. scripts/run --offscreen --quit-after 8000 --png start.png,\n"
                   "or start a virtual display first: Xvfb :99 & DISPLAY=:99 scripts/run\n",
                   stderr);
        return 2;
    }
    ensureRuntimeFolder();
    // Headless runs (often as root, without a GPU) need the web view's sandbox and GPU off.
    QoWebView::prepareProcess(headless);
    // A widget application: the web view of web applications renders through Qt's widgets.
    QApplication app(argc, argv);
    const auto options = parseOptions(app.arguments());
    if (!options) {
        std::fprintf(
            stderr,
            "usage: varn-client [--offscreen --quit-after MS --png OUT.png [--type ALIAS=TEXT]... [--tap ALIAS]... "
            "[--drag ALIAS:DX,DY]...] [--size WxH] [--dev-mode N] [--layout-file PATH]\n");
        return 2;
    }
    // A second client on the same boxes would overwrite the first one's changes with its own older copy.
    platform::DataFolderLock folderLock(platform::settings().dataFolder());
    if (const platform::Status locked = folderLock.acquire(); !locked) {
        std::fprintf(stderr, "varn-client: %s\n", qUtf8Printable(locked.message));
        if (!options->offscreen) QMessageBox::warning(nullptr, u"varn-client"_s, locked.message);
        return 3;
    }
    // The in-app log goes to the terminal too.
    LogEcho echo;
    const int listener = TqNorm::addPrintLogListener([&echo](const TqNorm::LogList& list) {
        if (!list) return;
        for (const QString& line : echo.fresh(*list))
            out(u"log: "_s + line);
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
        // The program ends with its window, whatever else is open. exit rather than quit: quit first asks every
        // top-level window to close, and a hidden web view's widget may refuse, which leaves the program running.
        window->onClose = [] { QCoreApplication::exit(0); };
        const auto back = shellBackKeys(window->binding());
        window->show();
        const ShownApps shown;
        std::unique_ptr<LayoutFile> layout;
        QTimer layoutTimer;
        if (!options->layoutFile.isEmpty()) {
            layout = std::make_unique<LayoutFile>(options->layoutFile, window->binding(), shown, window.get(),
                                                  &window->services().focusManager());
            QObject::connect(&layoutTimer, &QTimer::timeout, [&layout] { layout->update(); });
            layoutTimer.start(200);
        }
        code = app.exec();
    });
    window.reset();
    TqNorm::removePrintLogListener(listener);
    return code;
}
