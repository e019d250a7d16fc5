#pragma once
// The form input row's view. Its state keeps the password-visible flag and the verification-code countdown across
// rebuilds of the row.
#include "engine/RunTimeLib.h"
#include "kit/text/TextInputType.h"
#include "kit/widgets/Framework.h"

#include <functional>

namespace kit {
class TextEditingController;
}

class TextFieldItem final : public kit::StatefulWidget {
public:
    struct Props {
        kit::KeyRef key{};
        std::shared_ptr<kit::TextEditingController> controller{};
        QString title{};
        QString hintText{};
        std::optional<kit::TextInputType> keyboardType{};
        std::optional<std::int64_t> maxLength{};
        bool autoFocus = false;
        bool enabled = true;
        bool isInputPwd = false;
        bool isClear = false;
        bool isRequired = false;
        bool isTips = false;
        QString tipsText{};
        bool titleWidthLimit = true;
        // Null: an invisible icon slot; 0: none.
        std::optional<std::int64_t> infoIndex{};
        // None: no verification-code button.
        base::Ref<ScriptFunction> getVCode{};
        std::function<void(const QString&)> onChanged{};
    };
    explicit TextFieldItem(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    std::unique_ptr<kit::State> createState() const override;
};
