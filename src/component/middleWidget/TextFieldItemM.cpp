/*
 * Lays out one form row from left to right: required mark, title, help icon, input, then the
 * clear, password, status and verification-code controls. The optional ones are added only when
 * their props ask for them. The text lives in the caller's controller, and build looks at it to
 * decide whether the clear icon is there. The state's own flag, passwordVisible_, drives both the
 * masking of the input and the colour of the eye icon.
 */
#include "component/middleWidget/TextFieldItemM.h"

#include "component/middleWidget/FormTips.h"
#include "component/middleWidget/VerificationCodeButton.h"
#include "component/staticConst/Icons.h"
#include "engine/KeyCodec.h"
#include "kit/material/TextField.h"
#include "kit/material/Theme.h"
#include "kit/text/TextEditing.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/SemanticsWidgets.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;

namespace {

struct InputStatusIcon {
    const char16_t* name;
    kit::Color color;
};
// infoIndex selects an entry by its position, so reordering the table changes what existing forms
// show: 2 gives info_outline, 4 gives lock. The first entry is fully transparent; it takes up an
// icon's room without being seen.
constexpr InputStatusIcon kInputStatusIcons[] = {{u"check_circle_outline", kit::Color(0x00000000)},
                                                 {u"check_circle_outline", kit::Color(0xFF52C41A)},
                                                 {u"info_outline", kit::Color(0xFFFAAD14)},
                                                 {u"cancel", kit::Color(0xFFFF4D4F)},
                                                 {u"lock", kit::Color(0xFF9E9E9E)},
                                                 {u"lock_open", kit::Color(0xFF2196F3)}};

constexpr kit::Color kInputRowBlue{0xFF2196F3};
constexpr kit::Color kInputRowGrey{0xFF9E9E9E};

kit::WidgetRef inputRowIcon(const QString& name, kit::Color color) {
    return kit::make<kit::Icon>({.icon = iconDataFromJson(base::Value(name)), .size = 18, .color = color});
}

// The child is a bare icon with no text, so the label and hint are what assistive technology can
// announce for the tap target.
kit::WidgetRef inputRowTappable(const QString& label, const QString& hint, std::function<void()> onTap,
                                kit::WidgetRef child) {
    return kit::make<kit::Semantics>(
        {.properties = {.label = label, .hint = hint},
         .child = kit::make<kit::TapTarget>({.onActivate = std::move(onTap), .child = std::move(child)})});
}

class TextFieldItemState final : public kit::StateOf<TextFieldItem> {
public:
    kit::WidgetRef build(kit::BuildContext& context) override {
        const TextFieldItem::Props& p = widget().props;
        kit::WidgetList parts;
        if (p.isRequired) {
            parts.push_back(
                kit::make<kit::Text>({.data = u"*"_s, .style = kit::TextStyle{.color = kit::Color(0xFFF44336)}}));
            parts.push_back(gap(2));
        }
        kit::WidgetRef label = kit::make<kit::Text>({.data = p.title});
        // The fixed width of 60 lets the inputs of rows with the same marks start at the same
        // place, whatever the length of their titles. Without the limit the title takes its own
        // width and the input gets the rest.
        parts.push_back(p.titleWidthLimit ? kit::make<kit::SizedBox>({.width = 60, .child = label}) : label);
        if (p.isTips) {
            // The tap comes after build has returned, so the tips text is copied into the handler,
            // while the context is kept by pointer and must still exist then.
            kit::BuildContext* row = &context;
            parts.push_back(form_tips::helpIcon([row, text = p.tipsText] { form_tips::show(*row, text); }));
        }
        parts.push_back(gap(16));
        parts.push_back(kit::make<kit::Expanded>({.child = field(p)}));
        if (p.isClear && !p.controller->text().isEmpty()) {
            // Clearing is an edit: a form that submits `data` must not send the text the user just cleared.
            auto controller = p.controller;
            auto changed = p.onChanged;
            parts.push_back(inputRowTappable(
                u"清空"_s, u"清空输入框"_s,
                [controller, changed] {
                    // Clearing comes before the callback, so that a callback reading the
                    // controller finds the same empty text it is given.
                    controller->clear();
                    if (changed) changed(QString());
                },
                inputRowIcon(u"clear"_s, kInputRowGrey)));
        }
        if (p.isInputPwd) {
            parts.push_back(gap(8));
            parts.push_back(inputRowTappable(
                u"密码可见开关"_s, u"密码是否可见"_s,
                [this] { setState([this] { passwordVisible_ = !passwordVisible_; }); },
                inputRowIcon(u"remove_red_eye"_s, passwordVisible_ ? kInputRowBlue : kInputRowGrey)));
        }
        // An absent index falls back to 0 and shows the transparent entry, while an explicit 0 is
        // turned away by the test below. 1 to 5 show their icon; -1 and 6 add neither gap nor
        // icon.
        const std::int64_t info = p.infoIndex.value_or(0);
        // A number without an icon shows nothing rather than failing.
        if ((!p.infoIndex || info != 0) && info >= 0 &&
            info < static_cast<std::int64_t>(std::size(kInputStatusIcons))) {
            parts.push_back(gap(8));
            parts.push_back(
                form_tips::statusMark(QString::fromUtf16(kInputStatusIcons[info].name), kInputStatusIcons[info].color));
        }
        if (p.getVCode) {
            parts.push_back(gap(8));
            // The button stays enabled while the script runs, and a second press asks again; its key keeps the
            // countdown when the controls before it come and go.
            parts.push_back(kit::make<VerificationCodeButton>({.key = kit::valueKey(u"getVCode"),
                                                               .getVCode = p.getVCode,
                                                               .minWidth = 76,
                                                               .onePendingRequest = false,
                                                               .answerMustBeBool = true}));
        }
        parts.push_back(gap(16));
        const kit::ThemeData& theme = kit::Theme::of(context);
        return kit::make<kit::Container>(
            {.height = 50,
             .margin = kit::EdgeInsets::only(16),
             .decoration =
                 kit::BoxDecoration{.border = kit::Border{.bottom = kit::BorderSide{theme.dividerColor, 0.6}}},
             .child = kit::make<kit::Row>({.children = std::move(parts)})});
    }

private:
    static kit::WidgetRef gap(double width) { return kit::make<kit::SizedBox>({.width = width}); }

    // Builds the input itself from the props and the password flag. The controller is passed
    // through unchanged, so showing or hiding a password rebuilds the field without touching its
    // text.
    kit::WidgetRef field(const TextFieldItem::Props& p) const {
        const kit::TextInputType keyboard = p.keyboardType.value_or(kit::TextInputType::text());
        kit::EditableText::Props editable{
            .style = kit::TextStyle{.color = kit::Color(0xFF999999)},
            .obscureText = p.isInputPwd && !passwordVisible_,
            .obscuringCharacter = u"\u2022"_s,
            .autofocus = p.autoFocus,
            .maxLines = 1,
            .onChanged = p.onChanged,
            .keyboardType = keyboard,
        };
        // The keyboard type alone does not keep letters out, since text can also be pasted or come
        // from a hardware keyboard. The formatter does, and it also keeps "+" and spaces out of a
        // phone number.
        if (keyboard == kit::TextInputType::number() || keyboard == kit::TextInputType::phone())
            editable.inputFormatters.push_back(kit::digitsOnlyFormatter());
        // Comes after the digit filter, so that dropped characters do not use up the limit: with a
        // limit of 3, pasting "a1b2c3" gives "123", where the other order would leave only "1".
        // The clamp keeps the value within int: -5 becomes 0, and anything above 2^30 becomes
        // 2^30.
        if (p.maxLength)
            editable.inputFormatters.push_back(
                kit::lengthLimitingFormatter(static_cast<int>(std::clamp<std::int64_t>(*p.maxLength, 0, 1 << 30)),
                                             kit::MaxLengthEnforcement::truncateAfterCompositionEnds));
        // The row's container draws the line under the whole row, so the field has no border and
        // no padding of its own.
        kit::InputDecoration decoration{.hintText = p.hintText, .isCollapsed = true};
        decoration.border.kind = kit::InputBorderKind::none;
        // The hint doubles as the accessible label. With an empty hint the label is made from the
        // title instead, so the field still has a name.
        return kit::make<kit::Semantics>(
            {.properties = {.label = p.hintText.isEmpty() ? u"请输入"_s + p.title : p.hintText},
             .child = kit::make<kit::TextField>({.controller = p.controller,
                                                 .decoration = std::move(decoration),
                                                 .editable = std::move(editable),
                                                 .enabled = p.enabled})});
    }

    // Starts false, so a password is masked until the eye icon is tapped. It has no effect on a
    // row that is not a password row.
    bool passwordVisible_ = false;
};

} // namespace

std::unique_ptr<kit::State> TextFieldItem::createState() const {
    return std::make_unique<TextFieldItemState>();
}
