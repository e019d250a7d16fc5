#pragma once

#include "kit/text/RenderEditable.h"
#include "kit/text/TextInput.h"
#include "kit/widgets/Framework.h"

namespace kit {

// A text the user edits: keys and input methods through the view's TextInput while focused, a blinking caret on
// the frame clock, selection and composing painting. Focus is taken by a tap or `autofocus`.
class EditableText : public StatefulWidget {
public:
    struct Props {
        KeyRef key{};
        std::shared_ptr<TextEditingController> controller{};
        TextStyle style{};
        TextAlign textAlign = TextAlign::start;
        std::optional<TextDirection> textDirection{};
        bool obscureText = false;
        QString obscuringCharacter = QStringLiteral("\u2022");
        bool readOnly = false;
        bool autofocus = false;
        std::optional<int> maxLines = 1;
        std::optional<int> minLines{};
        Color cursorColor = Color(0xFF2196F3);
        Color selectionColor = Color(0x662196F3);
        std::vector<TextInputFormatter> inputFormatters{};
        std::function<void(const QString&)> onChanged{};
        std::function<void()> onEditingComplete{};
        std::function<void(const QString&)> onSubmitted{};
        std::function<void()> onTap{};
        std::function<void(bool)> onFocusChange{};
    };
    explicit EditableText(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    std::unique_ptr<State> createState() const override;
};

class EditableTextState : public StateOf<EditableText>, public TextInputClient {
public:
    static constexpr Duration kBlinkHalfPeriod = std::chrono::milliseconds(500);

    void initState() override;
    void didUpdateWidget(const StatefulWidget& oldWidget) override;
    void dispose() override;
    WidgetRef build(BuildContext& context) override;

    bool hasFocus() const { return focused_; }
    void requestFocus();
    void unfocus();
    bool caretVisible() const { return caretOn_; }
    TextEditingController& controller() const { return *widget().props.controller; }

    bool handleTextKey(const KeyEvent& event) override;
    void handleInputMethod(const QString& commit, const QString& preedit, int replacementStart,
                           int replacementLength) override;

private:
    TextEditingRules rules() const;
    void apply(TextEditingValue next);
    void restartBlink();
    void scheduleBlink();
    void listen();
    TextInput* input() const;

    bool focused_ = false;
    bool caretOn_ = false;
    Duration blinkStart_{0};
    int blinkCallback_ = 0;
    int listenerId_ = 0;
    TextEditingController* listening_ = nullptr;
};

} // namespace kit
