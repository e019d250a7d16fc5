#pragma once
// The "获取验证码" button of sign-in and form inputs: asks the bound script for a code and, when the script answers
// true, counts down thirty seconds disabled. Its state keeps the countdown across rebuilds of the row around it.
#include "engine/RunTimeLib.h"
#include "kit/widgets/Framework.h"

class VerificationCodeButton final : public kit::StatefulWidget {
public:
    struct Props {
        kit::KeyRef key{};
        base::Ref<ScriptFunction> getVCode{};
        // The narrowest the button gets.
        double minWidth = 0;
        // Whether a press while the script has not answered yet is ignored rather than asking again.
        bool onePendingRequest = true;
        // Whether an answer other than a boolean or null is a type error rather than a refusal.
        bool answerMustBeBool = false;
    };
    explicit VerificationCodeButton(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    std::unique_ptr<kit::State> createState() const override;

    static constexpr int kCountdown = 30;
};
