/*
 * Lets engine tests run documents without a real script runtime or visible toasts. A test turns
 * JSON text into a component tree with json and parseApp, gives the tree a StubRunTimeLib and
 * defines the script functions it expects to be called. Each StubFunction then holds the arguments
 * and bound component of its calls for the test to inspect.
 */
#pragma once
// Shared pieces of the engine tests: a toast recorder, a run-time library stub and document helpers.
#include "base/Json.h"
#include "engine/AppT.h"
#include "engine/PageT.h"
#include "engine/RunTimeLib.h"
#include "engine/VarnToast.h"
#include "support/Fixtures.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace engine_test {

// Records every toast while alive.
class ToastRecorder {
public:
    // The sink captures this, so the recorder must stay where it is until its destructor restores
    // the earlier sink. Nested recorders must end in reverse order of creation.
    ToastRecorder() {
        previous_ = VarnToast::setSink([this](const ToastRequest& r) { toasts.push_back(r); });
    }
    ~ToastRecorder() { VarnToast::setSink(previous_); }
    QStringList texts() const {
        QStringList out;
        for (const auto& t : toasts)
            out << t.text;
        return out;
    }
    std::vector<ToastRequest> toasts;

private:
    VarnToast::Sink previous_;
};

// A script function that records its calls and answers a fixed value.
class StubFunction final : public ScriptFunction {
public:
    explicit StubFunction(base::Value answer = {})
        : answer(std::move(answer)) {}
    struct Call {
        ScriptArgs args;
        // Shared ownership: a recorded call keeps its component alive as long as the stub keeps
        // the record.
        std::shared_ptr<Component> bound;
    };
    // QCoro tasks start eagerly, so the call is recorded even before the caller awaits the result.
    QCoro::Task<base::Value> invoke(ScriptArgs args, std::shared_ptr<Component> bound) override {
        calls.push_back({std::move(args), std::move(bound)});
        // A copy: co_return of a member may move from it.
        base::Value result = answer;
        co_return result;
    }
    // The synchronous path adds to the same list as invoke, in call order; the map argument is not
    // recorded.
    base::Value callBound(std::span<const base::Value> positional, const base::Map*,
                          std::shared_ptr<Component> bound) override {
        calls.push_back({scriptArgs(positional), std::move(bound)});
        return answer;
    }
    base::Value answer;
    std::vector<Call> calls;
};

class StubRunTimeLib final : public RunTimeLib {
public:
    // A name that was not defined yields a null Ref.
    base::Ref<ScriptFunction> function(const QString& name) const override {
        const auto it = functions.find(name);
        return it == functions.end() ? base::Ref<ScriptFunction>() : base::Ref<ScriptFunction>(it->second);
    }
    void cancelTimers() override { ++timersCancelled; }

    // The returned pointer is borrowed from the map. Defining the same name again replaces the
    // entry, and the earlier pointer is then valid only while another Ref holds that stub.
    StubFunction* define(const QString& name, base::Value answer = {}) {
        auto fn = base::Ref<StubFunction>(new StubFunction(std::move(answer)));
        functions[name] = fn;
        return fn.get();
    }
    std::map<QString, base::Ref<StubFunction>> functions;
    int timersCancelled = 0;
};

inline base::Value json(const char* text) {
    return base::jsonDecode(QByteArrayView(text));
}

// A file that cannot be opened marks the test as failed but does not stop it; the caller then gets
// an empty array.
inline QByteArray fixture(const char* name) {
    QFile f(testsupport::fixturesDir() + QStringLiteral("/engine/") + QString::fromUtf8(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// Null when the document's root is not an AppT, so callers should assert the result before using
// it.
inline std::shared_ptr<AppT> parseApp(const base::Value& doc) {
    return std::dynamic_pointer_cast<AppT>(Component::parseJson(nullptr, doc, nullptr, {}));
}

} // namespace engine_test
