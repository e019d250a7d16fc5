#pragma once
// A call context for tests: records toasts, draws random numbers from a fixed list, and counts function calls.
#include "base/routines/HostCall.h"
#include "base/routines/HostTable.h"

#include "base/TextForm.h"

#include <QtCore/QStringList>

#include <deque>
#include <functional>

#include <gtest/gtest.h>

namespace script_test {

struct Toast {
    QString text;
    QString kind;
    bool operator==(const Toast&) const = default;
};

class RecordingContext : public script::CallContext {
public:
    void tips(const base::Value& content, const QString& kind) override {
        toasts.push_back({base::textForm(content), kind});
    }
    std::int64_t randomBelow(std::int64_t bound) override {
        bounds.push_back(bound);
        if (randoms.empty()) return 0;
        const std::int64_t r = randoms.front();
        randoms.pop_front();
        return r;
    }
    QString formatLocale() const override { return locale; }

    std::vector<Toast> toasts;
    std::deque<std::int64_t> randoms;
    std::vector<std::int64_t> bounds;
    QString locale = QStringLiteral("en_US");
};

// The table's entry as a host function.
inline const script::HostFunction& hostFunction(const char* name) {
    const base::Value* v = script::HostTable::instance().find(QString::fromUtf8(name));
    return *dynamic_cast<const script::HostFunction*>(v->asFunction());
}

// Calls a synchronous entry; a failed call gives nothing and keeps the message.
struct Outcome {
    std::optional<base::Value> value;
    QString error;
};

inline Outcome callHost(script::CallContext& context, const char* name, std::vector<base::Value> args,
                        const base::Map* named = nullptr) {
    try {
        script::CallResult r = hostFunction(name).invoke(context, args, named);
        return {r.takeValue(), {}};
    } catch (const script::HostCallError& e) {
        return {std::nullopt, e.message()};
    }
}

} // namespace script_test

namespace script_test {

// Same kind and same text form: tells 1 from 1.0 and shows lists and maps by content.
inline std::string describe(const base::Value& v) {
    return (v.typeName() + QStringLiteral(" ") + base::textForm(v)).toStdString();
}

// The expected value of a call that fails, and the null argument, as the tables write them.
inline const std::nullopt_t fails = std::nullopt;
inline const base::Value null;

// One row of a table: the routine, its arguments, and the value it yields or nothing when the call fails.
struct Case {
    const char* routine;
    std::vector<base::Value> args;
    std::optional<base::Value> expected;
};

inline void runCases(script::CallContext& context, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        QStringList shown;
        for (const base::Value& v : c.args)
            shown << base::textForm(v);
        SCOPED_TRACE(std::string(c.routine) + "(" + shown.join(QStringLiteral(", ")).toStdString() + ")");
        const Outcome out = callHost(context, c.routine, c.args);
        if (!c.expected) {
            EXPECT_FALSE(out.value) << "yielded " << describe(*out.value);
            continue;
        }
        ASSERT_TRUE(out.value) << "failed: " << out.error.toStdString();
        EXPECT_EQ(describe(*out.value), describe(*c.expected));
    }
}

} // namespace script_test

namespace script_test {

// A function value standing in for a script function: runs a C++ body and records its arguments.
class FakeFunction final : public base::Function {
public:
    using Body = std::function<base::Value(std::span<const base::Value>)>;
    explicit FakeFunction(Body body)
        : body_(std::move(body)) {}
    static base::Value make(Body body) {
        return base::Value(base::Ref<base::Function>(new FakeFunction(std::move(body))));
    }

    base::Value call(std::span<const base::Value> positional, const base::Map* = nullptr) override {
        calls.emplace_back(positional.begin(), positional.end());
        return body_(positional);
    }

    std::vector<std::vector<base::Value>> calls;

private:
    Body body_;
};

} // namespace script_test
