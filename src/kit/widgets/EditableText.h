#pragma once

#include "kit/focus/Focus.h"
#include "kit/text/RenderEditable.h"
#include "kit/text/TextInput.h"
#include "kit/text/TextInputType.h"
#include "kit/widgets/Framework.h"
#include "kit/widgets/MouseRegion.h"

namespace kit {

class EditableTextState;

// A text the user edits: keys through its focus node (or the view's TextInput where the view has no focus
// manager), input methods through the TextInput while focused, a blinking caret on the frame clock, selection and
// composing painting. Focus is taken by a tap or `autofocus`; a mouse drags a selection, a double click selects a
// word, a triple click a line (dragging on by words or lines) and a shift click extends the selection.
class EditableText : public StatefulWidget {
public:
    struct Props {
        KeyRef key{};
        std::shared_ptr<TextEditingController> controller{};
        std::shared_ptr<FocusNode> focusNode{}; // one of its own when unset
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
        TextInputType keyboardType = TextInputType::text(); // what the text holds, for the input method
        bool showCursor = true;
        std::optional<double> cursorHeight{}; // the line's height when unset
        double cursorWidth = 2;
        // Off, the input method neither corrects nor suggests; obscured text never gets either.
        bool autocorrect = true;
        bool enableSuggestions = true;
        bool expands = false; // fills the height its parent gives it
        // Off, the pointer only places the caret: no drag, word or shift selection.
        bool enableInteractiveSelection = true;
        std::optional<MouseCursor> mouseCursor{}; // the text beam when unset
        std::optional<TextInputAction> textInputAction{};
        // Styled spans shown for the text while their plain text equals it (read-only rich text).
        std::shared_ptr<const InlineSpan> textSpan{};
        // The room kept between the field and the edges of the scroll views that reveal it when it takes focus.
        EdgeInsets scrollPadding = EdgeInsets::all(20);
        // Asked to show the context menu (a right click) at a view position; no menu when unset.
        std::function<void(EditableTextState&, Offset globalPosition)> onContextMenu{};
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
    // Two presses this close in time and place make a double click.
    static constexpr Duration kDoubleTapTimeout = std::chrono::milliseconds(300);
    static constexpr double kDoubleTapSlop = 8;

    void initState() override;
    void didUpdateWidget(const StatefulWidget& oldWidget) override;
    void dispose() override;
    WidgetRef build(BuildContext& context) override;

    bool hasFocus() const { return focused_; }
    void requestFocus();
    void unfocus();
    bool caretVisible() const { return caretOn_; }
    TextEditingController& controller() const { return *widget().props.controller; }

    FocusNode& focusNode() const { return *node_; }
    RenderEditable* renderEditable() const;

    // What the context menu offers now (nothing for hidden text), and running one of those actions.
    std::vector<TextEditAction> contextMenuActions();
    void performAction(TextEditAction action);
    // Expires when this state is disposed, for callbacks (a menu's choice) that may come after.
    std::weak_ptr<bool> liveness() const { return alive_; }

    bool handleTextKey(const KeyEvent& event) override;
    void handleInputMethod(const QString& commit, const QString& preedit, int replacementStart,
                           int replacementLength) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    TextEditingRules rules();
    bool handleKey(const KeyEvent& event);
    // Enter in a one-line field: the callbacks, then what the input action asks for.
    void submit();
    // Once laid out, scrolls the field (with its scroll padding) into view.
    void revealWithPadding();
    void gainFocus();
    void loseFocus();
    void adoptNode();
    // What a press selects: a caret (one click), a word (two) or a line (three).
    enum class SelectionUnit { position, word, line };
    // The unit's range under a point; a position is a collapsed range.
    std::pair<int, int> rangeAt(Offset local, SelectionUnit unit) const;
    // Where a press at `local` puts the selection; `extend` moves only the extent of a position.
    void selectAt(Offset local, bool extend, SelectionUnit unit);
    void dragTo(Offset local);
    // How many presses in a row, close in time and place, this one makes.
    int countTap(const PointerEvent& e);
    void press(const PointerEvent& e);
    void pointerDown(const PointerEvent& e);
    void pointerMove(const PointerEvent& e);
    void pointerUp(const PointerEvent& e);
    void tapped();
    void apply(TextEditingValue next);
    void restartBlink();
    void scheduleBlink();
    void listen();
    TextInput* input() const;

    std::shared_ptr<FocusNode> node_{};
    bool focused_ = false;
    bool shiftDown_ = false;
    bool dragging_ = false;
    bool mousePress_ = false;
    std::optional<double> verticalX_{};
    std::optional<PointerEvent> lastTap_{};
    int taps_ = 0;
    SelectionUnit dragUnit_ = SelectionUnit::position;
    std::pair<int, int> dragAnchor_{}; // what the press that began a drag selected
    std::optional<PointerEvent> lastUp_{};
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true); // post-frame callbacks outlive no state
    bool caretOn_ = false;
    Duration blinkStart_{0};
    int blinkCallback_ = 0;
    int listenerId_ = 0;
    TextEditingController* listening_ = nullptr;
};

} // namespace kit
