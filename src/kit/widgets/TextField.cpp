/*
 * Builds a decorated input around EditableText. The state listens to the controller and to focus
 * changes and rebuilds on both, so the hint, border colour and messages follow them. Build works
 * from the inside out: the editable text with its hint, a row with icons, a bordered container,
 * then a column with the label above and the messages below.
 */
#include "kit/widgets/TextField.h"

#include "kit/widgets/Basic.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"

namespace kit {

namespace {

class TextFieldState : public StateOf<TextField> {
public:
    void initState() override {
        // Without a controller from the caller the state makes its own, so later code can rely on
        // having one.
        controller_ = widget().props.controller ? widget().props.controller : std::make_shared<TextEditingController>();
        listenerId_ = controller_->addListener([this] { setState(); });
    }
    // A caller's controller can outlive this state, and the listener captures this.
    void dispose() override { controller_->removeListener(listenerId_); }

    WidgetRef build(BuildContext&) override {
        const auto& p = widget().props;
        const InputDecoration& d = p.decoration;
        EditableText::Props ep = p.editable;
        ep.controller = controller_;
        ep.readOnly = ep.readOnly || !p.enabled;
        // The caller's handler is captured before the field is overwritten, so it still runs,
        // after the state's own update.
        ep.onFocusChange = [this, outer = ep.onFocusChange](bool f) {
            setState([this, f] { focused_ = f; });
            if (outer) outer(f);
        };
        const bool error = d.errorText.has_value();
        // An error outranks focus, and focus outranks the plain enabled colour.
        const Color line = error ? d.errorColor : focused_ ? d.focusedColor : d.enabledColor;
        // Must be read before ep is moved from below.
        const double fontSize = ep.style.effectiveFontSize();

        WidgetList field{make<EditableText>(std::move(ep))};
        // The hint lies on top of the editable text in a Stack, and IgnorePointer lets taps
        // through to the text. It goes away once there is any text, not on focus.
        if (d.hintText && controller_->text().isEmpty())
            field.push_back(make<IgnorePointer>(
                {.child = make<Text>({.data = *d.hintText,
                                      .style = p.editable.style.merge(TextStyle{.color = d.hintColor}),
                                      .maxLines = 1})}));
        WidgetList row;
        for (const WidgetRef& w : {d.prefixIcon, d.prefix})
            if (w) row.push_back(w);
        // Takes the width that the icons and affixes leave over.
        row.push_back(make<Expanded>({.child = make<Stack>({.children = field})}));
        for (const WidgetRef& w : {d.suffix, d.suffixIcon})
            if (w) row.push_back(w);
        WidgetRef input = make<Row>({.crossAxisAlignment = CrossAxisAlignment::center, .children = row});
        // A collapsed field is the bare row: no label, border, fill, padding or messages.
        if (d.isCollapsed) return input;

        // Explicit padding wins. Otherwise isDense lowers the second value to 8, from 16 with an
        // outline and from 12 without one.
        const EdgeInsets padding = d.contentPadding.value_or(d.border.kind == InputBorderKind::outline
                                                                 ? EdgeInsets::symmetric(12, d.isDense ? 8 : 16)
                                                                 : EdgeInsets::symmetric(0, d.isDense ? 8 : 12));
        BoxDecoration box{};
        if (d.filled) box.color = d.fillColor;
        const BorderSide side{line, d.border.width, BorderStyle::solid};
        if (d.border.kind == InputBorderKind::outline) {
            box.border = Border::fromBorderSide(side);
            box.borderRadius = BorderRadius::circular(d.border.radius);
        } else if (d.border.kind == InputBorderKind::underline) {
            box.border = Border{.bottom = side};
        }
        WidgetList column;
        if (d.labelText)
            column.push_back(make<Text>(
                {.data = *d.labelText,
                 .style = TextStyle{.color = error ? d.errorColor : d.hintColor, .fontSize = fontSize * 0.75},
                 .maxLines = 1}));
        column.push_back(make<Container>({.padding = padding, .decoration = box, .child = input}));
        // An error takes the place of the helper text, so the two do not show together.
        const std::optional<QString> below = error ? d.errorText : d.helperText;
        if (below || d.counterText) {
            const TextStyle small{.color = error ? d.errorColor : d.hintColor, .fontSize = 12};
            // The expanded text is there even when empty, which keeps a lone counter at the end of
            // the row.
            WidgetList texts{
                make<Expanded>({.child = make<Text>({.data = below.value_or(QString()), .style = small})})};
            if (d.counterText) texts.push_back(make<Text>({.data = *d.counterText, .style = small}));
            column.push_back(
                make<Padding>({.padding = EdgeInsets::only(0, 4, 0, 0), .child = make<Row>({.children = texts})}));
        }
        return make<Column>(
            {.mainAxisSize = MainAxisSize::min, .crossAxisAlignment = CrossAxisAlignment::stretch, .children = column});
    }

private:
    std::shared_ptr<TextEditingController> controller_{};
    int listenerId_ = 0;
    bool focused_ = false;
};

} // namespace

std::unique_ptr<State> TextField::createState() const {
    return std::make_unique<TextFieldState>();
}

} // namespace kit
