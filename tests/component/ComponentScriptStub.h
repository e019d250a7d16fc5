#pragma once
// Component trees inside an application whose script functions are stubs that record their calls, shown in an
// offscreen host.
#include "base/Async.h"
#include "base/Json.h"
#include "component/ComponentFamilies.h"
#include "engine/AppT.h"
#include "engine/PageT.h"
#include "engine/RunTimeLib.h"
#include "kit/focus/Focus.h"
#include "kit/host/OffscreenHost.h"
#include "kit/material/Theme.h"
#include "kit/widgets/Basic.h"

#include <gtest/gtest.h>

#include <map>

namespace component_test {

class RecordingFunction final : public ScriptFunction {
public:
    struct Call {
        ScriptArgs args;
        std::shared_ptr<Component> bound;
    };
    QCoro::Task<base::Value> invoke(ScriptArgs args, std::shared_ptr<Component> bound) override {
        calls.push_back({std::move(args), std::move(bound)});
        if (onCall) onCall(calls.back());
        if (pending) {
            const base::Completer<base::Value> wait = *pending;
            co_return co_await wait;
        }
        co_return result;
    }
    base::Value callBound(std::span<const base::Value> positional, const base::Map*,
                          std::shared_ptr<Component> bound) override {
        calls.push_back({scriptArgs(positional), std::move(bound)});
        if (onCall) onCall(calls.back());
        return {};
    }
    std::vector<Call> calls;
    std::function<void(const Call&)> onCall;
    // What each asynchronous call yields; with `pending`, what that completer completes with, when it does.
    base::Value result;
    std::optional<base::Completer<base::Value>> pending;
};

class RecordingLib final : public RunTimeLib {
public:
    base::Ref<ScriptFunction> function(const QString& name) const override {
        const auto it = functions.find(name);
        return it == functions.end() ? base::Ref<ScriptFunction>() : base::Ref<ScriptFunction>(it->second);
    }
    void cancelTimers() override {}
    RecordingFunction* define(const QString& name) {
        auto fn = base::Ref<RecordingFunction>(new RecordingFunction);
        functions[name] = fn;
        return fn.get();
    }
    std::map<QString, base::Ref<RecordingFunction>> functions;
};

// Where the keyboard focus is, in view coordinates; empty when nothing on screen holds it.
inline kit::Rect focusedRect(kit::OffscreenHost& host) {
    const kit::FocusNode* node = host.services().focusManager().primaryFocus();
    const std::optional<kit::Rect> r = node && node->rectOf ? node->rectOf() : std::nullopt;
    return r.value_or(kit::Rect{});
}

// Presses Tab until the focused control covers `at`, as a keyboard user goes to a control; false when a round of
// `limit` presses never gets there.
inline bool tabTo(kit::OffscreenHost& host, kit::Offset at, int limit = 24) {
    for (int i = 0; i < limit; ++i) {
        host.sendKey(Qt::Key_Tab);
        if (focusedRect(host).contains(at)) return true;
    }
    return false;
}

// `content` (one component's JSON) as the first page of an application, at the top left of a host.
struct AppScene {
    explicit AppScene(const QString& content, kit::Size size = {400, 300})
        : host(size) {
        registerComponentFamilies();
        const QString doc = uR"({"componentType":"AppT","componentId":1,"pageList":[{"componentType":"PageT",
            "componentId":2,"routerPath":"/","child":)"_qs +
                            content + u"}]}"_qs;
        app = std::static_pointer_cast<AppT>(Component::parseJson(nullptr, base::jsonDecode(doc), nullptr, {}));
        EXPECT_TRUE(app) << doc.toStdString();
        if (!app) return;
        app->runTimeLib = lib;
        root = app->pages().at(0)->slotChild(u"child"_qs);
    }
    // Shows the tree; define the functions first, since views look them up when they are built.
    void show() {
        host.setRoot(kit::make<kit::Theme>(
            {.data = kit::ThemeData::light(),
             .child = kit::make<kit::Align>({.alignment = kit::Alignment::topLeft(), .child = root->builder()})}));
        host.pumpAndSettle();
    }
    Component* byId(std::int64_t id) { return app->componentById(id); }
    kit::Rect rect(std::int64_t id) { return host.globalRect(kit::objectKey(byId(id))); }
    kit::Offset centre(std::int64_t id) {
        const kit::Rect r = rect(id);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    std::shared_ptr<RecordingLib> lib = std::make_shared<RecordingLib>();
    kit::OffscreenHost host;
    std::shared_ptr<AppT> app;
    ComponentRef root;
};

} // namespace component_test
