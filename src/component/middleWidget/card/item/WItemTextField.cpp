/*
 * Runs a text input inside the general row and keeps its focus node and controller across
 * rebuilds. Focus changes, edits and the clear button all end in setState, because each build
 * decides from focus and text whether the clear button shows. The focus and change handlers are
 * looked up on the current widget when an event arrives, so handlers from a later rebuild take
 * effect without registering again.
 */
#include "component/middleWidget/card/item/WItemTextField.h"

#include "component/middleWidget/TextRawM.h"
#include "component/middleWidget/card/item/WItemActionButton.h"
#include "component/middleWidget/card/item/WItemKeyValue.h"
#include "component/staticConst/Icons.h"
#include "engine/AppPack.h"
#include "kit/focus/Focus.h"
#include "kit/material/TextField.h"
#include "kit/material/Theme.h"
#include "kit/text/TextEditing.h"
#include "kit/widgets/Basic.h"

using namespace Qt::Literals::StringLiterals;

std::unique_ptr<kit::State> WItemTextField::createState() const {
    return std::make_unique<WItemTextFieldState>();
}

// The controller and the initial text are read only here, so later changes of the text have to go
// through the controller. When the owner gives a controller, `text` is not used.
void WItemTextFieldState::initState() {
    focusNode_ = std::make_shared<kit::FocusNode>();
    controller_ = widget().props.controller ? widget().props.controller
                                            : std::make_shared<kit::TextEditingController>(widget().props.text);
    focusListener_ = focusNode_->addListener([this] { focusChanged(); });
}

// The listener captures this state by raw pointer, while the node is shared and handed out by
// focusNode(), so it can outlive the state. Removing the listener keeps a later focus change from
// calling into a destroyed object.
void WItemTextFieldState::dispose() {
    focusNode_->removeListener(focusListener_);
}

// Losing the focus hides the button even when text is left, and a read-only field does not show it
// at all.
bool WItemTextFieldState::showClear() const {
    return !widget().props.readOnly && focusNode_->hasFocus() && !controller_->text().isEmpty();
}

void WItemTextFieldState::focusChanged() {
    const auto& p = widget().props;
    const bool focused = focusNode_->hasFocus();
    // The owner hears of the change before the selection is made, so a text it sets in the
    // controller from this handler is covered by the select-all below.
    if (p.onFocusChanged) p.onFocusChanged(focused);
    // The range runs from 0 to the length in UTF-16 units, as QString counts: "abc" gives {0, 3}.
    if (focused && p.autoSelectAll) controller_->setSelection({0, static_cast<int>(controller_->text().size())});
    setState();
}

void WItemTextFieldState::clear() {
    // Text and caret are set in one step, since 0 is the only caret position that fits an empty
    // text.
    controller_->setValue({.text = QString(), .selection = kit::TextSelection::collapsed(0)});
    // The owner learns of the clearing through the same handler as of typed edits, with an empty
    // text.
    if (widget().props.onChanged) widget().props.onChanged(QString());
    setState();
}

namespace {

// The height the clear button takes in the field: its icon's, below a line of the text beside it.
constexpr double kClearBand = 20;

} // namespace

kit::WidgetRef WItemTextFieldState::build(kit::BuildContext& context) {
    using namespace kit;
    const auto& p = widget().props;
    const ThemeData& theme = Theme::of(context);
    // Resolved on the first build and shared by all fields; the dereference requires that the name
    // yields an icon.
    static const IconData cancel = *iconDataFromJson(base::Value(u"cancel"_s));

    // Made anew at each build because the clear button in it follows focus and text. A read-only
    // field gets no hint, and an empty suffix text counts as none.
    InputDecoration decoration{
        .hintText = p.readOnly ? std::nullopt : i18nTranslate(context, p.hintText),
        // The clear button takes no more height than the text's line, so the row keeps the field's 16 above and
        // below the text; its taps still reach it over its whole box.
        .prefixIcon = showClear() ? make<SizedOverflowBox>({.size = {WItemActionButton::kMinWidth, kClearBand},
                                                            .child = make<WItemActionButton>(
                                                                {.icon = cancel, .onTap = [this] { clear(); }})})
                                  : WidgetRef(),
        .suffix = p.suffixText && !p.suffixText->isEmpty()
                      ? make<TextRawM>({.text = *p.suffixText, .style = theme.textTheme.bodySmall})
                      : WidgetRef(),
        .border = {.kind = InputBorderKind::none},
        .contentPadding = EdgeInsets::symmetric(0, 16),
        .hintStyle = theme.textTheme.bodySmall,
    };
    // The limit goes to the text itself, not to the field: a field with a limit shows a counter line, which this
    // row has no room for.
    std::vector<TextInputFormatter> formatters;
    if (p.maxLength) formatters.push_back(lengthLimitingFormatter(*p.maxLength));
    // Unless a keyboard type is given, the line count picks it: a maxLines of 1 gives the text
    // keyboard, 3 the multiline one.
    WidgetRef input =
        make<TextField>({.controller = controller_,
                         .decoration = std::move(decoration),
                         .editable = {.focusNode = focusNode_,
                                      .style = theme.textTheme.bodyLarge,
                                      .textAlign = TextAlign::right,
                                      .readOnly = p.readOnly,
                                      .maxLines = p.maxLines,
                                      .inputFormatters = std::move(formatters),
                                      .onChanged =
                                          [this](const QString& text) {
                                              // Reads the widget again instead of using `p`, which
                                              // refers to the properties of the widget this build
                                              // saw and may be gone when the closure runs.
                                              if (widget().props.onChanged) widget().props.onChanged(text);
                                              // Typing the first character or deleting the last
                                              // one changes whether the clear button shows, so an
                                              // edit has to rebuild.
                                              setState();
                                          },
                                      .onEditingComplete = p.onEditingComplete,
                                      .onTap = p.onTap,
                                      .keyboardType = p.textInputType.value_or(
                                          p.maxLines == 1 ? TextInputType::text() : TextInputType::multiline()),
                                      .textInputAction = TextInputAction::done}});

    // The tap handler goes to the row as well as to the input, so both areas offer it. The error
    // width and ink well are not set and keep their defaults, 0 and absent.
    return make<WItemKeyValue>({.title = p.title,
                                .remark = p.remark,
                                .leading = p.leading,
                                .childValue = std::move(input),
                                .action = p.action,
                                .row = {.tooltip = p.tooltip,
                                        .borderColor = p.borderColor,
                                        .indent = p.indent,
                                        .endIndent = p.endIndent,
                                        .itemHeight = p.itemHeight,
                                        .onTap = p.onTap}});
}
