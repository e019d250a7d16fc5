#pragma once

#include "kit/text/TextAlignVertical.h"
#include "kit/widgets/EditableText.h"

namespace kit {

enum class InputBorderKind { none, underline, outline };

struct InputBorder {
    InputBorderKind kind = InputBorderKind::underline;
    double width = 1;
    double focusedWidth = 2;
    double radius = 4; // outline corners, and the top corners of a filled underline
};

// The parts around a text field: label, hint, helper, error and counter texts, icons and widgets on both sides,
// the border and the fill. The label rests in an empty unfocused field and floats above it otherwise.
struct InputDecoration {
    std::optional<QString> labelText{};
    std::optional<QString> hintText{};
    std::optional<QString> helperText{};
    std::optional<QString> errorText{};
    std::optional<QString> counterText{};
    WidgetRef prefixIcon{};
    WidgetRef suffixIcon{};
    WidgetRef prefix{};
    WidgetRef suffix{};
    InputBorder border{};
    bool isDense = false;
    bool isCollapsed = false; // no padding, border or extra texts
    bool filled = false;
    Color fillColor = Color(0x0A000000);
    std::optional<EdgeInsets> contentPadding{};
    Color enabledColor = Color(0x61000000);
    Color focusedColor = Color(0xFF2196F3);
    Color errorColor = Color(0xFFD32F2F);
    Color hintColor = Color(0x99000000);
    std::optional<TextStyle> labelStyle{};
    std::optional<TextStyle> hintStyle{};
    std::optional<TextStyle> helperStyle{}; // also the counter's
    std::optional<TextStyle> errorStyle{};
    std::optional<QString> prefixText{};
    std::optional<QString> suffixText{};
    WidgetRef icon{};                        // before the box, outside the border
    Color disabledColor = Color(0x1F000000); // border and text of a disabled field
};

// An EditableText inside its decoration.
class TextField : public StatefulWidget {
public:
    struct Props {
        KeyRef key{};
        std::shared_ptr<TextEditingController> controller{}; // one of its own when unset
        InputDecoration decoration{};
        EditableText::Props editable{}; // the controller field is ignored
        bool enabled = true;            // disabled: no focus, no taps, dimmed
        // At most this many characters, with a "n/max" counter unless the decoration gives one.
        std::optional<int> maxLength{};
        MaxLengthEnforcement maxLengthEnforcement = MaxLengthEnforcement::truncateAfterCompositionEnds;
        TextAlignVertical textAlignVertical = TextAlignVertical::center();
    };
    explicit TextField(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    std::unique_ptr<State> createState() const override;
};

} // namespace kit
