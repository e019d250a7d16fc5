// libFuzzer entry: any bytes, read as a document, either fail to decode or build a component tree whose JSON form
// builds again, with nothing but refusals on the way.
#include "base/Json.h"
#include "component/ComponentFamilies.h"
#include "engine/AppT.h"
#include "engine/VarnToast.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>

#include <cstdint>
#include <cstdlib>

namespace {

void setUp() {
    static int argc = 1;
    static char name[] = "document-fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    registerComponentFamilies();
    VarnToast::setSink([](const ToastRequest&) {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (setUp(), true);
    (void)ready;
    const auto decoded =
        base::jsonDecodeTry(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!decoded.success) return 0;
    const ComponentRef root = Component::parseJson(nullptr, decoded.data, nullptr, {});
    if (!root) {
        QCoreApplication::processEvents();
        return 0;
    }
    const base::Value written = root->toJson();
    const ComponentRef again = Component::parseJson(nullptr, written, nullptr, {});
    if (!again) std::abort();
    (void)base::jsonEncodeTry(written);
    // Work the trees posted to the event loop (first edit-history entries) runs, as it would in the client.
    QCoreApplication::processEvents();
    return 0;
}
