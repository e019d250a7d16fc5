#pragma once
// The sign-in input's view: the text box over the whole area, with the clear icon, the password eye and the
// verification-code button laid over its right end. Its state keeps the password-visible flag across rebuilds.
#include "engine/RunTimeLib.h"
#include "kit/text/TextInputType.h"
#include "kit/widgets/Framework.h"

#include <functional>

namespace kit {
class TextEditingController;
}

class AdminLoginTextField final : public kit::StatefulWidget {
public:
    struct Props {
        kit::KeyRef key{};
        std::shared_ptr<kit::TextEditingController> controller{};
        // None: any length.
        std::optional<std::int64_t> maxLength{};
        bool autoFocus = false;
        std::optional<kit::TextInputType> keyboardType{};
        QString hintText{};
        bool isInputPwd = false;
        // None: no verification-code button.
        base::Ref<ScriptFunction> getVCode{};
        std::function<void(const QString&)> onChanged{};
    };
    explicit AdminLoginTextField(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    std::unique_ptr<kit::State> createState() const override;
};
