#include "FuzzApp.h"

#include "component/ComponentFamilies.h"
#include "engine/VarnInit.h"
#include "engine/VarnToast.h"
#include "kit/painting/ImageProvider.h"
#include "kit/widgets/Basic.h"
#include "norm/TqNorm.h"
#include "platform/Box.h"
#include "platform/HttpClient.h"
#include "script/eval/EngineScripts.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>

using namespace std::chrono_literals;

namespace fuzz_app {

namespace {

// Nothing leaves the process: every request fails as an offline one does.
class Offline final : public platform::http::Interceptor {
public:
    QCoro::Task<platform::http::Next> onRequest(platform::http::Request&, platform::http::Response&) override {
        co_return platform::http::Next::Reject;
    }
};

// What a load left; shared with the load, which may still be waiting when the run gives up on it.
struct Loaded {
    std::shared_ptr<AppT> app;
    bool done = false;
};

QCoro::Task<void> load(base::Value document, std::shared_ptr<Loaded> loaded) {
    try {
        const base::Value arguments;
        loaded->app = co_await Component::runApp(std::move(document), arguments);
    } catch (...) {
        // A document the engine refuses to run is one more refusal.
    }
    loaded->done = true;
}

} // namespace

void setUp(const char* name) {
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(name), nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Left to the end of the process: Qt's own statics go at exit, before a static application would.
    new QGuiApplication(argc, argv);
    TqNorm::httpInterceptor = std::make_shared<Offline>();
    TqNorm::run([] {
        // The harness's own engine box, so that nothing a document stores touches the user's. The store stays
        // until the process ends, as the engine's box in it does; held here, it is no leak.
        static QTemporaryDir data;
        static platform::BoxStore* const store = new platform::BoxStore(data.path());
        QCoro::waitFor(varnInit(base::Completer<void>(), {}, {}, store));
        installAppScriptPreparer();
        registerComponentFamilies();
    });
    kit::ImageNetworkLoader::setCurrent(nullptr);
    VarnToast::setSink([](const ToastRequest&) {});
}

void runFor(kit::OffscreenHost& host, std::chrono::milliseconds span) {
    for (auto t = 0ms; t < span; t += kFrame) {
        QCoreApplication::processEvents();
        host.pump(kFrame);
    }
}

void runApplication(kit::OffscreenHost& host, const base::Value& document, std::chrono::milliseconds loadTime,
                    const std::function<void(AppT&)>& use) {
    auto loaded = std::make_shared<Loaded>();
    {
        QCoro::Task<void> loading = load(document, loaded);
        for (auto t = 0ms; !loaded->done && t < loadTime; t += kFrame) {
            QCoreApplication::processEvents();
            host.pump(kFrame);
        }
    }
    if (const std::shared_ptr<AppT> app = std::exchange(loaded->app, nullptr)) {
        host.setRoot(app->builder());
        use(*app);
        // The view goes first, which closes the application, then what it left posted runs out.
        host.setRoot(kit::make<kit::SizedBox>());
    }
    runFor(host, 1s);
}

} // namespace fuzz_app
