// libFuzzer entry: any source text is parsed and run, top-level declarations and then `main` when it exists, each
// stopped after a short time as a closed application stops it; nothing may crash or leak. The same text then runs
// as the script of a small application whose components it can reach by alias, and the input's first bytes name
// writes into that application's components: any key of any of its types, given a value of any kind (scalars,
// texts, lists, maps, the component itself, its parent, a value nested past the JSON depth), as a script's
// assignment sets it. So the fuzzer reaches the component model as well as the interpreter.
#include "AppDriver.h"
#include "FuzzApp.h"
#include "base/Json.h"
#include "engine/ComponentEvents.h"
#include "script/eval/ListVariableStack.h"
#include "script/eval/ScriptHost.h"
#include "script/eval/ScriptRun.h"
#include "script/eval/ScriptRunTimeLib.h"

#include <QCoro/QCoroTask>

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

#include <cstdint>
#include <limits>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

class QuietHost final : public ScriptHost {
public:
    void showTips(const QString&, const QString&) override {}
    void showRedToast(const QString&) override {}
    void writeLog(const QString&) override {}
};

// A run that is still going after this long is stopped at its next step.
constexpr int kRunMs = 200;
constexpr std::int64_t kAppRunUs = kRunMs * 1000;
// At most this many writes an input.
constexpr int kMaxWrites = 8;

// One component of each kind of slot and a few plain ones, each with an alias a script can name.
constexpr char kDocument[] = R"({"componentType":"AppT","componentId":1,"appId":"scriptFuzz","initialRoute":"/",
 "pageList":[{"componentType":"PageT","componentId":2,"componentAlias":"page","routerPath":"/",
  "child":{"componentType":"ColumnT","componentId":3,"componentAlias":"column","children":[
   {"componentType":"TextT","componentId":4,"componentAlias":"text","data":"文字"},
   {"componentType":"ContainerT","componentId":5,"componentAlias":"box",
    "child":{"componentType":"TextT","componentId":6,"componentAlias":"inBox","data":"盒中"}},
   {"componentType":"RaisedButtonT","componentId":7,"componentAlias":"button",
    "child":{"componentType":"TextT","componentId":8,"data":"按钮"}},
   {"componentType":"TextFieldT","componentId":9,"componentAlias":"field"},
   {"componentType":"RowT","componentId":10,"componentAlias":"row","children":[
    {"componentType":"IconT","componentId":11,"componentAlias":"icon"}]},
   {"componentType":"StackT","componentId":12,"componentAlias":"stack","children":[]},
   {"componentType":"WrapT","componentId":13,"componentAlias":"wrap","children":[]},
   {"componentType":"ListViewT","componentId":14,"componentAlias":"list","children":[]},
   {"componentType":"VisibilityT","componentId":15,"componentAlias":"visibility",
    "child":{"componentType":"TextT","componentId":16,"data":"可见"}}]}}]})";

base::Value deepList(int depth) {
    base::Value v = base::Value::list();
    for (int i = 0; i < depth; ++i)
        v = base::Value::list({v});
    return v;
}

// Values of every kind a script can hand a key, for the component `c` under `parent`.
base::Value valueOfKind(int kind, Component& c, Component* parent) {
    const base::Value self = base::Value::weak(c);
    const base::Value up = parent ? base::Value::weak(*parent) : base::Value();
    switch (kind) {
    case 0:
        return {};
    case 1:
        return 5;
    case 2:
        return -1;
    case 3:
        return 1e308;
    case 4:
        return std::numeric_limits<double>::quiet_NaN();
    case 5:
        return u"x"_s;
    case 6:
        return u""_s;
    case 7:
        return base::Value::list();
    case 8:
        return base::Value::list({base::Value()});
    case 9:
        return base::Value::list({5});
    case 10:
        return base::Value::map();
    case 11:
        return base::Value::map({{"a", 1}});
    case 12:
        return true;
    case 13:
        return self;
    case 14:
        return up;
    case 15:
        return base::Value::list({self});
    case 16:
        return base::Value::list({up});
    default:
        return deepList(base::kJsonMaxDepth + 8);
    }
}
constexpr int kKinds = 18;

struct Write {
    std::uint8_t component;
    std::uint8_t key;
    std::uint8_t kind;
};

// The writes the input names, and the script text after them.
std::vector<Write> writesOf(const std::uint8_t*& data, std::size_t& size) {
    std::vector<Write> out;
    if (size == 0) return out;
    const int count = data[0] % (kMaxWrites + 1);
    ++data;
    --size;
    for (int i = 0; i < count && size >= 3; ++i) {
        out.push_back({data[0], data[1], data[2]});
        data += 3;
        size -= 3;
    }
    return out;
}

// The script alone, in an interpreter without an engine; false when its run was stopped for its time.
bool runScript(const QString& source) {
    auto lib = ScriptRunTimeLib::create(std::make_shared<QuietHost>());
    const BlockRef top = ListVariableStack::makeTop(QStringLiteral("顶级块"));
    bool stopped = false;
    QTimer stop;
    stop.setSingleShot(true);
    QObject::connect(&stop, &QTimer::timeout, [&lib, &stopped] {
        stopped = true;
        lib->close();
    });
    stop.start(kRunMs);
    QCoro::waitFor(runCodeFile(lib, base::Value(), top, source));
    if (!lib->closed()) {
        const base::Value main = lib->read(QStringLiteral("main"));
        if (!main.isNull()) QCoro::waitFor(runEvent(lib, main, {}));
    }
    lib->close();
    return !stopped;
}

// The script as the application's own: its `main` runs, then the writes, each followed by a few frames.
void runInApplication(const QString& source, const std::vector<Write>& writes) {
    static const base::Value document = base::jsonDecode(QByteArrayView(kDocument));
    base::Value doc = base::Value(base::makeRef<base::Map>(*document.asMap()));
    doc.asMap()->insert(u"sourceCode"_s, source);
    kit::OffscreenHost host({414, 736});
    fuzz_app::runApplication(host, doc, 2s, [&](AppT& app) {
        if (auto* lib = dynamic_cast<ScriptRunTimeLib*>(app.runTimeLib.get()))
            lib->setRunLimits({.timeUs = kAppRunUs, .memoryBytes = lib->runLimits().memoryBytes});
        fuzz_app::runFor(host, 200ms);
        if (app.runTimeLib)
            if (auto main = app.runTimeLib->function(u"main"_s)) invokeDetached(main, scriptArgs());
        fuzz_app::runFor(host, 200ms);
        for (const Write& w : writes) {
            std::vector<std::weak_ptr<Component>> all;
            forEachComponent(app, [&all](Component& each) { all.push_back(each.weak_from_this()); });
            const auto c = all[w.component % all.size()].lock();
            if (!c) continue;
            const KeyValueTypes keys = c->getKeyValueType(ComponentKeyType::all);
            if (keys.empty()) continue;
            const QString& key = keys[w.key % keys.size()].first;
            try {
                c->setValue(key, valueOfKind(w.kind % kKinds, *c, c->parent.lock().get()), nullptr);
            } catch (...) {
                // A refusal is the key's answer, as a script's assignment reports it.
            }
            fuzz_app::runFor(host, 100ms);
        }
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (fuzz_app::setUp("script-fuzz"), true);
    (void)ready;
    const std::vector<Write> writes = writesOf(data, size);
    const QString source = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // A script that runs out its time alone would only run it out again in the application.
    if (runScript(source)) runInApplication(source, writes);
    return 0;
}
