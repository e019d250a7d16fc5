#pragma once
// The dialog input's view: a filled box (optionally bordered, with dialog margins) holding the text box, the clear
// icon laid over its right end.
#include "kit/text/TextInputType.h"
#include "kit/text/TextStyle.h"
#include "kit/widgets/Framework.h"

#include <functional>

namespace kit {
class TextEditingController;
class FocusNode;
} // namespace kit

class AdminDialogTextField final : public kit::StatefulWidget {
public:
    struct Props {
        kit::KeyRef key{};
        std::shared_ptr<kit::TextEditingController> controller{};
        QString hintText{};
        // None: no limit.
        std::optional<std::int64_t> maxLines{};
        // None: as high as the content.
        std::optional<double> height{};
        // None: the text keyboard for one line, the multi-line one otherwise.
        std::optional<kit::TextInputType> keyboardType{};
        kit::TextAlign textAlign = kit::TextAlign::start;
        bool readOnly = false;
        std::shared_ptr<kit::FocusNode> focusNode{};
        bool autofocus = true;
        bool isDense = true;
        std::optional<QString> suffixText{};
        kit::WidgetRef suffix{};
        std::optional<QString> prefixText{};
        kit::WidgetRef prefix{};
        bool isDialog = true;
        bool isBorder = false;
        bool isClear = true;
        bool isMinin = false;
        std::function<void(const QString&)> onChanged{};
        std::function<void()> onSubmitted{};
    };
    explicit AdminDialogTextField(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    std::unique_ptr<kit::State> createState() const override;
};
