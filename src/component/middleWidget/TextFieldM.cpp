/*
 * Sorts a flat set of properties into what the toolkit's field takes: a decoration, the props of
 * the editable text and the settings of the field itself. It keeps no state, since the text and
 * the focus belong to the controller and focus node passed in. Absent options are either handed on
 * as absent or given their default here.
 */
#include "component/middleWidget/TextFieldM.h"

#include "kit/material/TextField.h"

namespace {

// An absent count stays absent and is not turned into 1. A given one is brought into 1 to 2^20
// before the narrowing to int, so 0 and -3 both become 1.
std::optional<int> textFieldLines(const std::optional<std::int64_t>& n) {
    return n ? std::optional<int>(static_cast<int>(std::clamp<std::int64_t>(*n, 1, 1 << 20))) : std::nullopt;
}

} // namespace

kit::WidgetRef TextFieldM::build(kit::BuildContext&) const {
    const auto& p = props;
    kit::InputDecoration decoration{.labelText = p.labelText,
                                    .hintText = p.hintText,
                                    .helperText = p.helperText,
                                    .errorText = p.errorText,
                                    .prefixIcon = p.prefixIcon,
                                    .suffixIcon = p.suffixIcon,
                                    .isDense = true,
                                    .contentPadding = p.contentPadding,
                                    .prefixText = p.prefixText,
                                    .suffixText = p.suffixText,
                                    .icon = p.icon};
    // True means no border at all.
    if (p.inputBorder == true) decoration.border.kind = kit::InputBorderKind::none;

    // Without an explicit input type the keyboard follows maxLines: 1 gives the plain text
    // keyboard, while 4 or an absent count gives the multiline one.
    kit::EditableText::Props editable{
        .focusNode = p.focusNode,
        .style = kit::TextStyle{.color = p.fontColor,
                                .fontSize = p.fontSize,
                                .fontWeight = p.fontWeight,
                                .letterSpacing = p.letterSpacing},
        .textAlign = p.textAlign.value_or(kit::TextAlign::start),
        .textDirection = p.textDirection,
        .obscureText = p.obscureText,
        .obscuringCharacter = p.obscuringCharacter,
        .readOnly = p.readOnly,
        .autofocus = p.autofocus,
        .maxLines = textFieldLines(p.maxLines),
        .minLines = textFieldLines(p.minLines),
        .onChanged = p.onChanged,
        .onEditingComplete = p.onEditingComplete,
        .keyboardType =
            p.textInputType.value_or(p.maxLines == 1 ? kit::TextInputType::text() : kit::TextInputType::multiline()),
        .showCursor = p.showCursor.value_or(true),
        .cursorHeight = p.cursorHeight,
        .cursorWidth = p.cursorWidth,
        .autocorrect = p.autocorrect,
        .enableSuggestions = p.enableSuggestions,
        .expands = p.expands,
        .enableInteractiveSelection = p.enableInteractiveSelection,
        .mouseCursor = p.mouseCursor,
        .scrollPadding = p.scrollPadding};
    // Assigned only when given, so that the editable's own default cursor colour stays otherwise.
    if (p.cursorColor) editable.cursorColor = *p.cursorColor;
    // Chosen once, so that the length formatter and the field follow the same rule. The limit
    // below is clamped before the cast: -1 becomes 0, which lets no text in.
    const auto enforcement = p.maxLengthEnforcement.value_or(kit::MaxLengthEnforcement::truncateAfterCompositionEnds);
    // The limit is a formatter only, so that no counter shows under the field.
    if (p.maxLength)
        editable.inputFormatters.push_back(kit::lengthLimitingFormatter(
            static_cast<int>(std::clamp<std::int64_t>(*p.maxLength, 0, 1 << 30)), enforcement));
    // An absent enabled flag means enabled, and text without a vertical alignment is centred.
    return kit::make<kit::TextField>(
        {.controller = p.controller,
         .decoration = std::move(decoration),
         .editable = std::move(editable),
         .enabled = p.enabled.value_or(true),
         .maxLengthEnforcement = enforcement,
         .textAlignVertical = p.textAlignVertical.value_or(kit::TextAlignVertical::center())});
}
