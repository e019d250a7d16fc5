/*
 * Builds a single-line text box and a row of controls for its right end, chosen by the props and
 * by two flags in the state. One flag says whether the text is empty and is kept current by a
 * listener on the controller; the other says whether a password is shown and is flipped by the eye
 * icon. The listener is added in initState and removed in dispose. Typing and clearing both report
 * through onChanged.
 */
#include "component/middleWidget/AdminLoginTextField.h"

#include "component/middleWidget/VerificationCodeButton.h"
#include "component/staticConst/Icons.h"
#include "kit/material/TextField.h"
#include "kit/text/TextEditing.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/SemanticsWidgets.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr kit::Color kLoginBlue{0xFF2196F3};
constexpr kit::Color kLoginGrey{0xFF9E9E9E};

// An icon has no text of its own, so the label and hint are attached through Semantics around the
// tap target.
kit::WidgetRef loginControl(const QString& label, const QString& hint, const QString& icon, kit::Color color,
                            std::function<void()> onTap) {
    return kit::make<kit::Semantics>(
        {.properties = {.label = label, .hint = hint},
         .child = kit::make<kit::TapTarget>(
             {.onActivate = std::move(onTap),
              .child =
                  kit::make<kit::Icon>({.icon = iconDataFromJson(base::Value(icon)), .size = 20, .color = color})})});
}

class AdminLoginTextFieldState final : public kit::StateOf<AdminLoginTextField> {
public:
    // Needs a controller in the props, as it is read at once. The first value of empty_ is taken
    // here so that a prefilled box shows its clear icon from the first build.
    void initState() override {
        controller_ = widget().props.controller;
        empty_ = controller_->text().isEmpty();
        listener_ = controller_->addListener([this] {
            const bool empty = controller_->text().isEmpty();
            // Only a change between empty and filled matters to the controls, so other edits cause
            // no rebuild from here.
            if (empty != empty_) setState([this, empty] { empty_ = empty; });
        });
    }
    // Uses the stored controller, the one that handed out listener_; the number means nothing to
    // another controller.
    void dispose() override { controller_->removeListener(listener_); }

    kit::WidgetRef build(kit::BuildContext&) override {
        const AdminLoginTextField::Props& p = widget().props;
        kit::WidgetList controls;
        if (!empty_) {
            // Clearing is an edit: `data` follows the box, so a script never sends what the user has just cleared.
            auto controller = p.controller;
            // Copied for the handler, which runs on a later tap and shouldn't lean on the props of
            // this build.
            auto changed = p.onChanged;
            controls.push_back(loginControl(u"清空"_s, u"清空输入框"_s, u"clear"_s, kLoginGrey, [controller, changed] {
                controller->clear();
                if (changed) changed(QString());
            }));
        }
        // Not tied to empty_, so the eye is there before anything is typed. The gap precedes the
        // icon; with no clear icon the row simply starts with it, and its right end stays where it
        // was.
        if (p.isInputPwd) {
            controls.push_back(kit::make<kit::SizedBox>({.width = 15}));
            controls.push_back(loginControl(u"密码可见开关"_s, u"密码是否可见"_s, u"remove_red_eye"_s,
                                            passwordVisible_ ? kLoginBlue : kLoginGrey,
                                            [this] { setState([this] { passwordVisible_ = !passwordVisible_; }); }));
        }
        if (p.getVCode) {
            controls.push_back(kit::make<kit::SizedBox>({.width = 15}));
            controls.push_back(kit::make<VerificationCodeButton>({.getVCode = p.getVCode}));
        }
        // The row takes only the width of its controls. At full width it would spread over the
        // text box, and centerRight would have nothing to align.
        return kit::make<kit::Stack>(
            {.alignment = kit::Alignment::centerRight(),
             .children = {field(p), kit::make<kit::Row>(
                                        {.mainAxisSize = kit::MainAxisSize::min, .children = std::move(controls)})}});
    }

private:
    kit::WidgetRef field(const AdminLoginTextField::Props& p) const {
        // Text is hidden only when the box is for a password and the eye is off; for other boxes
        // passwordVisible_ has no effect.
        kit::EditableText::Props editable{
            .obscureText = p.isInputPwd && !passwordVisible_,
            .obscuringCharacter = u"\u2022"_s,
            .autofocus = p.autoFocus,
            .maxLines = 1,
            .onChanged = p.onChanged,
            .keyboardType = p.keyboardType.value_or(kit::TextInputType::text()),
            .textInputAction = kit::TextInputAction::done,
        };
        // The limit is brought into 0 to 1073741824 before the cast, so it always fits an int: -5
        // becomes 0. Without maxLength no formatter is added.
        if (p.maxLength)
            editable.inputFormatters.push_back(
                kit::lengthLimitingFormatter(static_cast<int>(std::clamp<std::int64_t>(*p.maxLength, 0, 1 << 30)),
                                             kit::MaxLengthEnforcement::truncateAfterCompositionEnds));
        kit::InputDecoration decoration{
            .hintText = p.hintText, .enabledColor = kit::Color(0xFFE0E0E0), .focusedColor = kLoginBlue};
        // Both widths are the same, so gaining focus changes the colour of the line but not its
        // thickness.
        decoration.border =
            kit::InputBorder{.kind = kit::InputBorderKind::underline, .width = 0.8, .focusedWidth = 0.8};
        return kit::make<kit::TextField>(
            {.controller = p.controller, .decoration = std::move(decoration), .editable = std::move(editable)});
    }

    std::shared_ptr<kit::TextEditingController> controller_;
    int listener_ = 0;
    bool empty_ = true;
    bool passwordVisible_ = false;
};

} // namespace

std::unique_ptr<kit::State> AdminLoginTextField::createState() const {
    return std::make_unique<AdminLoginTextFieldState>();
}
