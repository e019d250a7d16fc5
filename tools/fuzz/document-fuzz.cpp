// libFuzzer entry: any bytes, read as a document, either fail to decode or build a component tree whose JSON form
// builds again, with nothing but refusals on the way. An application document then runs on an offscreen host for a
// bounded time of its manual clock (timers, animations, row builds and scripts run as they would on screen), a few
// of its components are tapped, and its tree rebuilds; nothing may crash, leak or touch freed memory.
#include "AppDriver.h"
#include "FuzzApp.h"
#include "base/Json.h"
#include "engine/ForLaYouT.h"

#include <QtCore/QCoreApplication>

#include <cstdint>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using fuzz_app::runFor;

namespace {

// How long each phase of a run may take of the application's time.
constexpr auto kLoadTime = 5s;
constexpr auto kRunTime = 3s;
constexpr auto kAfterTap = 1s;
constexpr int kTaps = 4;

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

void runApplication(const base::Value& document) {
    kit::OffscreenHost host({414, 736});
    fuzz_app::runApplication(host, document, kLoadTime, [&host](AppT& app) {
        runFor(host, kRunTime);
        tapSome(host, app);
        rebuild(app);
        runFor(host, kAfterTap);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (fuzz_app::setUp("document-fuzz"), true);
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
