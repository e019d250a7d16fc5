// libFuzzer entry: any source text is parsed and run, top-level declarations and then `main` when it exists, each
// stopped after a short time as a closed application stops it; nothing may crash or leak.
#include "script/eval/ListVariableStack.h"
#include "script/eval/ScriptHost.h"
#include "script/eval/ScriptRun.h"
#include "script/eval/ScriptRunTimeLib.h"

#include <QCoro/QCoroTask>

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

#include <cstdint>

namespace {

class QuietHost final : public ScriptHost {
public:
    void showTips(const QString&, const QString&) override {}
    void showRedToast(const QString&) override {}
    void writeLog(const QString&) override {}
};

// A run that is still going after this long is stopped at its next step.
constexpr int kRunMs = 200;

void setUp() {
    static int argc = 1;
    static char name[] = "script-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (setUp(), true);
    (void)ready;
    const QString source = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    auto lib = ScriptRunTimeLib::create(std::make_shared<QuietHost>());
    const BlockRef top = ListVariableStack::makeTop(QStringLiteral("顶级块"));
    QTimer stop;
    stop.setSingleShot(true);
    QObject::connect(&stop, &QTimer::timeout, [&lib] { lib->close(); });
    stop.start(kRunMs);
    QCoro::waitFor(runCodeFile(lib, base::Value(), top, source));
    if (!lib->closed()) {
        const base::Value main = lib->read(QStringLiteral("main"));
        if (!main.isNull()) QCoro::waitFor(runEvent(lib, main, {}));
    }
    lib->close();
    return 0;
}
