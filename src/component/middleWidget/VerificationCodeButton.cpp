/*
 * A tap runs the bound script function in a coroutine; an answer of true starts a one-second timer
 * that counts the label down and then makes the button ready again. build() draws from ready_ and
 * currentSecond_, which therefore change only inside setState, while pending_ and alive_ steer the
 * coroutine and are not drawn. A request can outlast the state object, so it carries its own
 * reference to alive_ and checks it before touching a member.
 */
#include "component/middleWidget/VerificationCodeButton.h"

#include "base/Clock.h"
#include "engine/KeyCodec.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Text.h"
#include "norm/TqNorm.h"

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr kit::Color kCodeBlue{0xFF2196F3};

class VerificationCodeButtonState final : public kit::StateOf<VerificationCodeButton> {
public:
    // The flag tells a request still waiting for its script that the state is gone. The timer
    // callback captures this without checking the flag, so the timer has to be cancelled here.
    void dispose() override {
        *alive_ = false;
        countdown_.cancel();
    }

    kit::WidgetRef build(kit::BuildContext&) override {
        const bool ready = ready_;
        std::function<void()> onTap;
        // During the countdown the handler stays empty, so no request can start from a tap.
        if (ready)
            onTap = [this] {
                // With one request at a time, a second press while the script has not answered would ask for a
                // second code.
                if (widget().props.onePendingRequest) {
                    if (pending_) return;
                    pending_ = true;
                }
                TqNorm::spawn(request(widget().props.getVCode, widget().props.answerMustBeBool, alive_));
            };
        return kit::make<kit::TapTarget>(
            {.onActivate = std::move(onTap),
             .child = kit::make<kit::Container>(
                 {.height = 26,
                  .constraints =
                      kit::BoxConstraints(widget().props.minWidth, std::numeric_limits<double>::infinity(), 26, 26),
                  .padding = kit::EdgeInsets::symmetric(8, 0),
                  .alignment = kit::Alignment::center(),
                  .decoration =
                      kit::BoxDecoration{.color = ready ? kit::Colors::transparent : kit::Color(0xFFCCCCCC),
                                         .border = kit::Border::all(ready ? kCodeBlue : kit::Colors::transparent, 0.8),
                                         .borderRadius = kit::BorderRadius::circular(1)},
                  .child = kit::make<kit::Text>(
                      {.data = ready ? u"获取验证码"_s : u"（"_s + QString::number(currentSecond_) + u" s）"_s,
                       .style =
                           kit::TextStyle{.color = ready ? kCodeBlue : kit::Color(0xFFFFFFFF), .fontSize = 12}})})});
    }

private:
    // The parameters are taken by value so that the coroutine frame owns them across the await,
    // even if the widget is replaced meanwhile.
    QCoro::Task<void> request(base::Ref<ScriptFunction> fn, bool mustBeBool, std::shared_ptr<bool> alive) {
        base::Value granted;
        try {
            const ScriptArgs blanks = scriptArgs({});
            granted = co_await fn->invoke(blanks, nullptr);
        } catch (...) {
            // A failed call must release the button too, or with onePendingRequest every later
            // press would be ignored.
            if (*alive) pending_ = false;
            throw;
        }
        // The row may have gone while the script ran.
        if (!*alive) co_return;
        // Cleared before the type check, because a throw there would otherwise leave the button
        // blocked.
        pending_ = false;
        if (mustBeBool && !granted.isNull() && !granted.isBool()) throwValueTypeError(granted, u"bool?"_s);
        // Only a true answer counts down; false, null or anything else leaves the button ready.
        if (granted.isBool() && granted.toBool()) startCountdown();
    }

    void startCountdown() {
        setState([this] {
            currentSecond_ = VerificationCodeButton::kCountdown;
            ready_ = false;
        });
        auto ticks = std::make_shared<int>(0);
        // Assigning cancels a countdown still running, so only one drives the button.
        countdown_ = base::currentClock().periodic(std::chrono::seconds(1), [this, ticks](const base::TimerHandle& t) {
            // With kCountdown at 30 the first tick gives 30 - 1 - 0 = 29 and the thirtieth gives
            // 0, which makes the button ready and stops the timer.
            const int left = VerificationCodeButton::kCountdown - 1 - (*ticks)++;
            setState([this, left] {
                currentSecond_ = left;
                ready_ = left < 1;
            });
            if (left < 1) t.cancel();
        });
    }

    bool ready_ = true;
    bool pending_ = false;
    int currentSecond_ = VerificationCodeButton::kCountdown;
    base::ScopedTimer countdown_;
    // Shared with running requests, so the flag can still be read after this state is destroyed.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace

std::unique_ptr<kit::State> VerificationCodeButton::createState() const {
    return std::make_unique<VerificationCodeButtonState>();
}
