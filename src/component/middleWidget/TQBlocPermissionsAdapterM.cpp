/*
 * Asks the host whether a guarded child may be shown and shows it when the answer is true. build()
 * gets a completer from requestPermission(), which starts a detached coroutine; this sends the
 * message, waits, calls the matching script function and completes the same completer, from which
 * the FutureBuilder draws. A missing kind, an exception or an answer of the wrong type ends as an
 * error, and an error hides the child.
 */
#include "component/middleWidget/TQBlocPermissionsAdapterM.h"

#include "engine/ComponentEvents.h"
#include "engine/VarnSetting.h"
#include "engine/VarnToast.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/FutureBuilder.h"

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

using Props = TQBlocPermissionsAdapterM::Props;

// The parameters are taken by value because the coroutine outlives the call that starts it;
// references to the caller's objects could dangle after the first suspension.
kit::detail::Detached askHostForPermission(Value message, base::Ref<ScriptFunction> onAble,
                                           base::Ref<ScriptFunction> onDisable, base::Completer<bool> out) {
    Value answer;
    try {
        std::function<void(const QString&)> warn = [](const QString& warning) {
            VarnToast::showText(warning, VarnToast::kOrange);
        };
        QCoro::Task<Value> reply = sendHostListen(message, warn);
        answer = co_await std::move(reply);
        // A host that answers at once still answers after the build that asked.
        co_await base::nextTurn();
    } catch (...) {
        // Nobody awaits this coroutine, so the completer is the way for a failure to reach the
        // view.
        out.fail(std::current_exception());
        co_return;
    }
    // Null passes and counts as a no further down; a text or a number is an error instead of being
    // read as a yes.
    if (!answer.isNull() && !answer.isBool()) {
        out.fail(std::make_exception_ptr(std::runtime_error("the host's permission answer is not a boolean")));
        co_return;
    }
    const bool granted = answer.toBool(false);
    // Called before the completer is completed, and only for a valid answer: after an error
    // neither function runs.
    if (const base::Ref<ScriptFunction>& fn = granted ? onAble : onDisable) invokeDetached(fn, scriptArgs());
    out.complete(granted);
}

// Without a kind the returned question has already failed, no message goes out and neither script
// function is called.
base::Completer<bool> requestPermission(const Props& p) {
    base::Completer<bool> question;
    if (!p.kind) {
        question.fail(std::make_exception_ptr(std::runtime_error("no permission kind")));
        return question;
    }
    askHostForPermission(TQBlocPermissionsAdapterM::message(*p.kind, p.permissionKey, p.value), p.onAble, p.onDisable,
                         question);
    return question;
}

class PermissionsAdapterState final : public kit::StateOf<TQBlocPermissionsAdapterM> {
public:
    kit::WidgetRef build(kit::BuildContext&) override {
        const Props& p = widget().props;
        std::optional<base::Completer<bool>> question;
        if (p.requestOnlyOnce) {
            // A failed question is kept as well, so neither a failure nor changed props lead to a
            // second one while this state lives.
            if (!stored_) stored_ = requestPermission(p);
            question = stored_;
        } else {
            // Each build sends a message to the host, including builds caused by a parent.
            question = requestPermission(p);
        }
        // While a repeated question is pending the last answer stays on screen, so that a rebuild of the page
        // does not throw away what the user has typed or opened inside the guarded area.
        return kit::make<kit::FutureBuilder<bool>>(
            {.future = question,
             .builder = [child = p.child](kit::BuildContext&, const kit::AsyncSnapshot<bool>& answer) {
                 // An error, no answer so far, a no and a missing child all end in the empty box.
                 const bool shown = !answer.hasError() && answer.data.value_or(false);
                 return shown && child ? child : kit::SizedBox::shrink();
             }});
    }

private:
    std::optional<base::Completer<bool>> stored_;
};

} // namespace

Value TQBlocPermissionsAdapterM::message(int kind, const std::optional<QString>& key,
                                         const std::optional<QString>& value) {
    // An unset key or value is sent as null, so the map has the same four keys in every case.
    return Value::map({{Value(u"msg"_s), Value(u"wm_permission_request"_s)},
                       {Value(u"permission_type"_s), Value(static_cast<std::int64_t>(kind))},
                       {Value(u"permission_key"_s), key ? Value(*key) : Value()},
                       {Value(u"permission_value"_s), value ? Value(*value) : Value()}});
}

std::unique_ptr<kit::State> TQBlocPermissionsAdapterM::createState() const {
    return std::make_unique<PermissionsAdapterState>();
}
