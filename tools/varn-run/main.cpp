// varn-run DOC.json|LINK [--route R] [--size WxH] [--png OUT.png] [--layout] [--tap ALIAS|ID]... [--taps N ALIAS]...
//         [--drag FROM:DX,DY]... [--type ALIAS=TEXT]... [--layout-now]... [--wait MS] [--dev-mode N]
//         [--stand-in DIR [--stand-in-down]] [--design] [--timings] [--walk]
// Runs an application offscreen in the host shell, pumps frames on the manual clock, taps and drags components and
// types into text fields by alias or id (in the order given; only what a person could press; --taps taps N times,
// two frames apart, without waiting for answers in between), prints the in-app log and the toasts as they come, and
// at the end the component layout (with the text each component holds) and a PNG of the window; --layout-now prints
// the layout at that point of the steps. With --stand-in the platform stand-in serves DIR on a free local port,
// requests to addresses that begin with "/" go to it and applications opened by a link load from its bucket. Exit
// code 0 when the application ran, 2 when it could not (with the loader's failure text). --stand-in-down stops the
// stand-in before the application runs, so that its requests meet a closed port, as with a server that is down. With
// --design the document's pages go into the design application instead and the page of --route (else the first) is
// shown in design mode, where a tap selects a component. --timings prints the time from the start to the first frame
// that shows the application and, at the end, the time its closing took (the application, its views and the host).
// --walk, after the steps, goes through the application by Tab alone and then back by Shift+Tab, and prints its stops,
// the controls that take a click and no stop reaches ("walk: missing"), the stops off the window or covered ("walk:
// hidden") and a summary line.
#include "AppDriver.h"
#include "DevServer.h"
#include "FocusWalk.h"
#include "base/Clock.h"
#include "base/Json.h"
#include "base/TextForm.h"
#include "component/ComponentFamilies.h"
#include "engine/AppShell.h"
#include "engine/AppT.h"
#include "engine/DesignMode.h"
#include "engine/EditingEnvironmentType.h"
#include "engine/ForLaYouT.h"
#include "engine/PageT.h"
#include "engine/VarnAppBuild.h"
#include "engine/VarnAppLink.h"
#include "engine/VarnInit.h"
#include "engine/VarnToast.h"
#include "kit/host/OffscreenHost.h"
#include "kit/navigation/BackKey.h"
#include "kit/painting/ImageProvider.h"
#include "norm/LogEcho.h"
#include "norm/NormUi.h"
#include "norm/TqNorm.h"
#include "platform/Box.h"
#include "platform/HttpClient.h"
#include "platform/Opener.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "script/eval/EngineScripts.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Options {
    QString target;
    std::optional<QString> route;
    kit::Size size{414, 736};
    QString png;
    bool layout = false;
    // Taps, and texts typed into a field, in command-line order.
    std::vector<DriveStep> steps;
    // Step counts after which the layout is printed.
    std::vector<std::size_t> layoutAfter;
    int waitMs = 600;
    int devMode = 2;
    QString standIn;
    bool standInDown = false;
    bool design = false;
    bool timings = false;
    bool walk = false;
};

// From the start of main(), for --timings.
QElapsedTimer sinceStart;

// Requests sent and not yet answered: a run settles only once the stand-in has answered them all.
int requestsInFlight = 0;

// Sends requests for addresses of the form "/api/..." to the stand-in.
class StandInAddress final : public platform::http::Interceptor {
public:
    explicit StandInAddress(QString base)
        : base_(std::move(base)) {}
    QCoro::Task<platform::http::Next> onRequest(platform::http::Request& request, platform::http::Response&) override {
        request.url = platform::http::onServerOf(request.url, base_);
        ++requestsInFlight;
        co_return platform::http::Next::Continue;
    }
    QCoro::Task<platform::http::Next> onResponse(platform::http::Response&) override {
        --requestsInFlight;
        co_return platform::http::Next::Continue;
    }
    QCoro::Task<platform::http::Next> onError(platform::http::Response&) override {
        --requestsInFlight;
        co_return platform::http::Next::Continue;
    }

private:
    QString base_;
};

// Network images whose address is a path load from the stand-in, as its other requests do.
class StandInImages final : public kit::ImageNetworkLoader {
public:
    StandInImages(std::shared_ptr<kit::ImageNetworkLoader> inner, QString base)
        : inner_(std::move(inner))
        , base_(std::move(base)) {}
    std::function<void()> fetch(const QString& url, const std::map<QString, QString>& headers,
                                Callbacks callbacks) override {
        return inner_->fetch(platform::http::onServerOf(url, base_), headers, std::move(callbacks));
    }

private:
    std::shared_ptr<kit::ImageNetworkLoader> inner_;
    QString base_;
};

void out(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int usage() {
    std::fprintf(stderr, "usage: varn-run DOC.json|LINK [--route R] [--size WxH] [--png OUT.png] [--layout] "
                         "[--tap ALIAS|ID]... [--taps N ALIAS]... [--drag FROM:DX,DY]... [--type ALIAS=TEXT]... "
                         "[--layout-now]... [--wait MS] [--dev-mode N] [--stand-in DIR [--stand-in-down]] [--design] "
                         "[--timings] [--walk]\n");
    return 2;
}

std::optional<Options> parseOptions(const QStringList& args) {
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == u"--layout"_s) {
            o.layout = true;
        } else if (a == u"--layout-now"_s) {
            o.layoutAfter.push_back(o.steps.size());
        } else if (a == u"--design"_s) {
            o.design = true;
        } else if (a == u"--timings"_s) {
            o.timings = true;
        } else if (a == u"--walk"_s) {
            o.walk = true;
        } else if (a == u"--stand-in-down"_s) {
            o.standInDown = true;
        } else if (a == u"--route"_s && hasValue) {
            o.route = args[++i];
        } else if (a == u"--png"_s && hasValue) {
            o.png = args[++i];
        } else if (a == u"--tap"_s && hasValue) {
            o.steps.push_back({args[++i], std::nullopt});
        } else if (a == u"--taps"_s && i + 2 < args.size()) {
            bool ok = false;
            const int times = args[++i].toInt(&ok);
            if (!ok || times < 1) return std::nullopt;
            o.steps.push_back(DriveStep{.name = args[++i], .times = times});
        } else if (a == u"--drag"_s && hasValue) {
            const auto step = dragStep(args[++i]);
            if (!step) return std::nullopt;
            o.steps.push_back(*step);
        } else if (a == u"--type"_s && hasValue) {
            const auto step = typeStep(args[++i]);
            if (!step) return std::nullopt;
            o.steps.push_back(*step);
        } else if (a == u"--wait"_s && hasValue) {
            bool ok = false;
            o.waitMs = args[++i].toInt(&ok);
            if (!ok || o.waitMs < 0) return std::nullopt;
        } else if (a == u"--stand-in"_s && hasValue) {
            o.standIn = args[++i];
        } else if (a == u"--dev-mode"_s && hasValue) {
            o.devMode = args[++i].toInt();
        } else if (a == u"--size"_s && hasValue) {
            const QStringList wh = args[++i].split(u'x');
            bool okW = false, okH = false;
            if (wh.size() != 2) return std::nullopt;
            o.size = {wh[0].toDouble(&okW), wh[1].toDouble(&okH)};
            if (!okW || !okH || o.size.width <= 0 || o.size.height <= 0) return std::nullopt;
        } else if (!a.startsWith(u"--"_s) && o.target.isEmpty()) {
            o.target = a;
        } else {
            return std::nullopt;
        }
    }
    if (o.target.isEmpty()) return std::nullopt;
    return o;
}

QString kindOf(std::uint32_t color) {
    if (color == VarnToast::kRed) return u"e"_s;
    if (color == VarnToast::kOrange) return u"w"_s;
    return {};
}

// The request wrapper's toasts (a failed request's own) are printed as the engine's are, and still shown.
class PrintingNormUi final : public ViewNormUi {
public:
    void showToast(const QString& text, std::uint32_t background, int durationMs) override {
        const QString kind = kindOf(background);
        out(u"toast"_s + (kind.isEmpty() ? QString() : u"["_s + kind + u"]"_s) + u": "_s + text);
        ViewNormUi::showToast(text, background, durationMs);
    }
};

class Runner {
public:
    explicit Runner(const Options& o)
        : options_(o)
        , host_(o.size) {}

    int run() {
        if (options_.design) return runDesign();
        QString link = options_.target;
        if (!link.startsWith(u"varn:"_s, Qt::CaseInsensitive)) {
            const auto seeded = seedDocument(link);
            if (!seeded) return 2;
            link = *seeded;
        }
        setAppLoadListener([this, link](const AppLoadOutcome& o) {
            if (o.link == link && !outcome_) outcome_ = o;
            if (o.app) loaded_.push_back(o.app);
        });
        const std::optional<QString> route = options_.route;
        AppShellRouteTable routes{{AppShell::initialRoute, [link, route](const base::Value&) {
                                       return varnAppBuild(link, {.initialRoute = route, .loadFailAllowBack = true});
                                   }}};
        host_.setRoot(AppShell::create({.routes = std::move(routes)}));
        const auto back = shellBackKeys(host_.binding());
        QElapsedTimer real;
        real.start();
        while (!outcome_ && real.elapsed() < 20000)
            step();
        if (!outcome_) {
            out(u"failure: 应用加载超时"_s);
            return finish(2);
        }
        if (!outcome_->app) {
            out(u"failure: 加载应用失败... "_s + outcome_->failure);
            return finish(2);
        }
        out(u"app: "_s + outcome_->app->appName.value_or(QString()) + u" route="_s +
            outcome_->app->initialRoute.value_or(QString()));
        if (options_.timings) {
            // The frame after the load shows the application's first page.
            step();
            out(u"timing: first frame %1 ms"_s.arg(sinceStart.elapsed()));
        }
        settle();
        AppDriver driver(host_, out, [this] { step(); });
        driver.setOtherApps([this] {
            std::vector<AppT*> apps;
            for (const auto& weak : loaded_)
                if (auto app = weak.lock()) apps.push_back(app.get());
            return apps;
        });
        layoutAfter(0, *outcome_->app);
        for (std::size_t i = 0; i < options_.steps.size(); ++i) {
            driver.run(*outcome_->app, options_.steps[i]);
            settle();
            layoutAfter(i + 1, *outcome_->app);
        }
        if (options_.walk)
            for (const QString& line : walkByTab(host_, *outcome_->app, [this] { step(); }).lines())
                out(line);
        return finish(0);
    }

    void layoutAfter(std::size_t steps, AppT& app) {
        for (const std::size_t at : options_.layoutAfter)
            if (at == steps) {
                out(u"layout:"_s);
                printLayout(app, 1, out);
            }
    }

    // The document's pages in the design application, one of them on the design surface.
    int runDesign() {
        const auto doc = readDocument(options_.target);
        if (!doc) return 2;
        AppT& app = *app_edit();
        PageT* shown = nullptr;
        if (const base::List* pages = doc->get(u"pageList").asList())
            for (const base::Value& json : *pages) {
                auto* page = dynamic_cast<PageT*>(Component::parseJson(&app, json, &app, u"pageList"_s).get());
                if (page && (!shown || (options_.route && page->routerPath == options_.route))) shown = page;
            }
        if (!shown) {
            out(u"failure: 文档中没有可设计的页面："_s + options_.target);
            return 2;
        }
        app.switchPage(shown, shown->defaultChildKey());
        designed_ = &app;
        out(u"design: route="_s + shown->routerPath.value_or(u"/"_s));
        host_.setRoot(designSurface());
        settle();
        AppDriver driver(host_, out, [this] { step(); });
        for (const DriveStep& s : options_.steps) {
            driver.run(app, s);
            settle();
        }
        return finish(0);
    }

private:
    static std::optional<base::Value> readDocument(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            out(u"failure: 无法读取文档 "_s + path);
            return std::nullopt;
        }
        const auto parsed = base::jsonDecodeTry(QString::fromUtf8(f.readAll()));
        if (!parsed.success || !parsed.data.isMap()) {
            // Say what is wrong where the decoder can: too deep, not a number, where the text breaks.
            const QString why = parsed.success ? u"它不是对象"_s : parsed.error;
            out(u"failure: 加载应用失败... 文档不是完整的 JSON 对象："_s + path + u"（"_s + why + u"）"_s);
            return std::nullopt;
        }
        return parsed.data;
    }

    // The other documents of the folder enter the run cache under their application ids, so that links between
    // the fixtures (embedded applications) open without a server.
    static void seedSiblings(const QString& path) {
        const QFileInfo info(path);
        for (const QFileInfo& sibling : info.dir().entryInfoList({u"*.json"_s}, QDir::Files)) {
            if (sibling == info) continue;
            QFile f(sibling.filePath());
            if (!f.open(QIODevice::ReadOnly)) continue;
            const auto parsed = base::jsonDecodeTry(QString::fromUtf8(f.readAll()));
            const QString appId = parsed.data.get(u"appId").toString();
            if (!parsed.success || appId.isEmpty() || !VarnAppLink::parse(u"varn://"_s + appId)) continue;
            for (const QString& env : {u".prod"_s, u".uat"_s, u".dev"_s})
                VarnAppRunCache::put(VarnAppLink::parse(u"varn://"_s + appId + env)->cacheKey(), parsed.data);
        }
    }

    // Reads a document file and puts it in the run cache under a link of its own; the link, or null on failure.
    std::optional<QString> seedDocument(const QString& path) {
        seedSiblings(path);
        const auto doc = readDocument(path);
        if (!doc) return std::nullopt;
        QString appId = doc->get(u"appId").toString();
        if (!VarnAppLink::parse(u"varn://"_s + appId)) appId = u"local"_s;
        const QString link = u"varn://"_s + appId + u".dev"_s;
        VarnAppRunCache::put(VarnAppLink::parse(link)->cacheKey(), *doc);
        return link;
    }

    void step() {
        // A short real wait, so that answers arriving from other threads are read in time.
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
        host_.pump(std::chrono::milliseconds(16));
    }

    // The wait runs on the frame clock from the moment no request is waiting for the stand-in, however long its
    // answers take (up to a minute), so that a loaded machine sees the same run.
    void settle() {
        QElapsedTimer real;
        real.start();
        for (int waited = 0; waited < options_.waitMs; waited += 16) {
            step();
            if (requestsInFlight > 0 && real.elapsed() < 60000) waited = 0;
        }
    }

    int finish(int code) {
        AppT* shown = designed_ ? designed_ : outcome_ ? outcome_->app.get() : nullptr;
        if (options_.layout && shown) {
            out(u"layout:"_s);
            printLayout(*shown, 1, out);
        }
        for (const QString& e : host_.errors())
            out(u"view error: "_s + e);
        if (!options_.png.isEmpty()) {
            if (host_.image().save(options_.png, "PNG"))
                out(u"png: "_s + options_.png);
            else
                out(u"png: cannot write "_s + options_.png);
        }
        return code;
    }

    Options options_;
    kit::OffscreenHost host_;
    // Spans and processor time of the machine, so that a script that never ends is stopped after its bound as in
    // the client, instead of running in time that stands still.
    base::MachineSpanClock spans_{host_.clock()};
    base::ClockOverride useSpans_{spans_};
    std::optional<AppLoadOutcome> outcome_;
    // Every application that loaded, embedded ones too, whose components steps find.
    std::vector<std::weak_ptr<AppT>> loaded_;
    AppT* designed_ = nullptr;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    sinceStart.start();
    QGuiApplication app(argc, argv);
    const auto options = parseOptions(app.arguments());
    if (!options) return usage();

    std::unique_ptr<devserver::DevServer> standIn;
    if (!options->standIn.isEmpty()) {
        // The host's clock is a manual one: signed requests could not pass a clock check.
        devserver::Config config;
        config.root = options->standIn;
        config.maxClockSkewSeconds = std::nullopt;
        standIn = std::make_unique<devserver::DevServer>(config);
        if (!standIn->start()) {
            out(u"failure: 无法启动本地服务 "_s + options->standIn);
            return 2;
        }
        TqNorm::httpInterceptor = std::make_shared<StandInAddress>(standIn->baseUrl());
        // Applications opened by a link (a push of "varn://...") load from the stand-in's bucket.
        platform::Settings settings = platform::Settings::loadDefault();
        settings.set(QString::fromLatin1(platform::keys::bucketBaseUrl), standIn->baseUrl() + u'/');
        platform::installSettings(std::move(settings));
        out(u"stand-in: "_s + standIn->baseUrl());
        if (options->standInDown) {
            standIn->stop();
            out(u"stand-in: stopped"_s);
        }
    }

    // A headless run opens nothing on the desktop: addresses for the browser find no handler, as on a machine
    // without one, whatever this machine has.
    platform::Services services = platform::Services::desktop();
    auto launcher = std::make_shared<platform::RecordingLauncher>();
    launcher->handlesWeb = false;
    services.opener = std::make_shared<platform::Opener>(launcher);
    platform::installServices(std::move(services));

    int code = 2;
    QElapsedTimer closing;
    TqNorm::run([&] {
        // The runner's own engine box, so that nothing it does touches the user's.
        QTemporaryDir data;
        platform::BoxStore store(data.path());
        QCoro::waitFor(varnInit(base::Completer<void>(), {}, {}, &store));
        (void)EngineStatics::appCache->put(u"DEV_MODE"_s, base::Value(std::int64_t(options->devMode)));
        installAppScriptPreparer();
        if (standIn && kit::ImageNetworkLoader::current())
            kit::ImageNetworkLoader::setCurrent(
                std::make_shared<StandInImages>(kit::ImageNetworkLoader::current(), standIn->baseUrl()));
        registerComponentFamilies();

        // Toasts are printed and still shown, so that the PNG has them too.
        const VarnToast::Sink previousSink = VarnToast::setSink([](const ToastRequest& t) {
            const QString kind = kindOf(t.backgroundColor);
            out(u"toast"_s + (kind.isEmpty() ? QString() : u"["_s + kind + u"]"_s) + u": "_s + t.text);
            VarnToast::showOnScreen(t);
        });
        PrintingNormUi requestToasts;
        const NormUiOverride printed(requestToasts);
        LogEcho echo;
        const int listener = TqNorm::addPrintLogListener([&echo](const TqNorm::LogList& list) {
            if (!list) return;
            for (const QString& line : echo.fresh(*list))
                out(u"log: "_s + line);
        });
        {
            Runner runner(*options);
            code = runner.run();
            closing.start();
        }
        // What the closed views handed to the event loop to delete (a media player) goes now, as the loop would
        // have let it go, instead of staying until the process ends.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (options->timings) out(u"timing: closed %1 ms"_s.arg(closing.elapsed()));
        TqNorm::removePrintLogListener(listener);
        VarnToast::setSink(previousSink);
    });
    return code;
}
