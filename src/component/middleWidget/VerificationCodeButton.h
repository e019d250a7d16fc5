#pragma once
// The "获取验证码" button of sign-in inputs: asks the bound script for a code and, when the script answers true,
// counts down thirty seconds disabled. Its state keeps the countdown across rebuilds of the row around it.
#include "engine/RunTimeLib.h"
#include "kit/widgets/Framework.h"

class VerificationCodeButton final : public kit::StatefulWidget {
public:
    struct Props {
        kit::KeyRef key{};
        base::Ref<ScriptFunction> getVCode{};
    };
    explicit VerificationCodeButton(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    std::unique_ptr<kit::State> createState() const override;

    static constexpr int kCountdown = 30;
};
