// libFuzzer entry: any bytes, read as a document, either fail to decode or build a component tree whose JSON form
// builds again, with nothing but refusals on the way. An application document then runs on an offscreen host for a
// bounded time of its manual clock (timers, animations, row builds and scripts run as they would on screen), a few
// of its components are tapped, and its tree rebuilds; nothing may crash, leak or touch freed memory.
#include "AppDriver.h"
#include "base/Json.h"
#include "component/ComponentFamilies.h"
#include "engine/AppT.h"
#include "engine/ForLaYouT.h"
#include "engine/VarnInit.h"
#include "engine/VarnToast.h"
#include "kit/host/OffscreenHost.h"
#include "kit/painting/ImageProvider.h"
#include "kit/widgets/Basic.h"
#include "norm/TqNorm.h"
#include "platform/Box.h"
#include "platform/HttpClient.h"
#include "script/eval/EngineScripts.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>

#include <cstdint>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Application time per frame, and how long each phase of a run may take of it.
constexpr auto kFrame = 50ms;
constexpr auto kLoadTime = 5s;
constexpr auto kRunTime = 3s;
constexpr auto kAfterTap = 1s;
constexpr int kTaps = 4;

// Nothing leaves the process: every request fails as an offline one does.
class Offline final : public platform::http::Interceptor {
public:
    QCoro::Task<platform::http::Next> onRequest(platform::http::Request&, platform::http::Response&) override {
        co_return platform::http::Next::Reject;
    }
};

void setUp() {
    static int argc = 1;
    static char name[] = "document-fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Left to the end of the process: Qt's own statics go at exit, before a static application would.
    new QGuiApplication(argc, argv);
    TqNorm::httpInterceptor = std::make_shared<Offline>();
    TqNorm::run([] {
        // The harness's own engine box, so that nothing a document stores touches the user's.
        static QTemporaryDir data;
        auto* store = new platform::BoxStore(data.path());
        QCoro::waitFor(varnInit(base::Completer<void>(), {}, {}, store));
        installAppScriptPreparer();
        registerComponentFamilies();
    });
    kit::ImageNetworkLoader::setCurrent(nullptr);
    VarnToast::setSink([](const ToastRequest&) {});
}

// Lets `span` of application time pass, a frame at a time.
void runFor(kit::OffscreenHost& host, std::chrono::milliseconds span) {
    for (auto t = 0ms; t < span; t += kFrame) {
        QCoreApplication::processEvents();
        host.pump(kFrame);
    }
}

// The components of the tree under `c` (rows of repeating lists included), in the order of the document.
void collect(Component& c, std::vector<std::weak_ptr<Component>>& out) {
    forEachComponent(c, [&out](Component& each) { out.push_back(each.weak_from_this()); });
}

// The components on screen and not covered by another page.
std::vector<std::weak_ptr<Component>> shown(AppT& app) {
    std::vector<std::weak_ptr<Component>> all;
    collect(app, all);
    std::vector<std::weak_ptr<Component>> out;
    for (const auto& weak : all)
        if (auto c = weak.lock(); c && viewRect(*c) && !onCoveredRoute(*c)) out.push_back(weak);
    return out;
}

// Taps up to kTaps components spread over those shown, the tree read again before each tap since a tap may change it.
void tapSome(kit::OffscreenHost& host, AppT& app) {
    for (int i = 0; i < kTaps; ++i) {
        const auto candidates = shown(app);
        if (candidates.empty()) return;
        const auto c = candidates[(i * candidates.size()) / kTaps % candidates.size()].lock();
        const auto r = c ? viewRect(*c) : std::nullopt;
        if (!r) continue;
        host.tap({(r->left + r->right) / 2, (r->top + r->bottom) / 2});
        runFor(host, kAfterTap);
    }
}

// Every component builds its view again, and every repeating list its rows from its data.
void rebuild(AppT& app) {
    std::vector<std::weak_ptr<Component>> all;
    collect(app, all);
    for (const auto& weak : all) {
        const auto c = weak.lock();
        if (!c) continue;
        if (auto* list = dynamic_cast<ForLaYouT*>(c.get())) {
            try {
                list->setValue(u"data"_s, list->getValue(u"data"_s));
            } catch (...) {
                // A document may hold data the list refuses; the refusal is its answer.
            }
        }
        c->update();
    }
}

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

void runApplication(const base::Value& document) {
    kit::OffscreenHost host({414, 736});
    auto loaded = std::make_shared<Loaded>();
    {
        QCoro::Task<void> loading = load(document, loaded);
        for (auto t = 0ms; !loaded->done && t < kLoadTime; t += kFrame) {
            QCoreApplication::processEvents();
            host.pump(kFrame);
        }
    }
    if (const std::shared_ptr<AppT> app = std::exchange(loaded->app, nullptr)) {
        host.setRoot(app->builder());
        runFor(host, kRunTime);
        tapSome(host, *app);
        rebuild(*app);
        runFor(host, kAfterTap);
        // The view goes first, which closes the application, then what it left posted runs out.
        host.setRoot(kit::make<kit::SizedBox>());
    }
    runFor(host, kAfterTap);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (setUp(), true);
    (void)ready;
    const auto decoded =
        base::jsonDecodeTry(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!decoded.success) return 0;
    if (const ComponentRef root = Component::parseJson(nullptr, decoded.data, nullptr, {})) {
        const base::Value written = root->toJson();
        const ComponentRef again = Component::parseJson(nullptr, written, nullptr, {});
        if (!again) std::abort();
        (void)base::jsonEncodeTry(written);
    }
    // Work the trees posted to the event loop (first edit-history entries) runs, as it would in the client.
    QCoreApplication::processEvents();
    if (decoded.data.isMap() && decoded.data.get(u"componentType").toString() == u"AppT"_s)
        runApplication(decoded.data);
    return 0;
}
