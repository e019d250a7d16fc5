/*
 * Draws a text box on a filled container and adds a clear icon while there is text to clear. The
 * shared controller holds the text; the state keeps only whether it is empty, and rebuilds when
 * that changes. initState registers the listener that watches for this, and dispose takes it off
 * again. Edits and submits leave through the callbacks in the props, and a tap on the clear icon
 * reports an empty text the same way.
 */
#include "component/middleWidget/AdminDialogTextField.h"

#include "component/staticConst/Icons.h"
#include "kit/focus/Focus.h"
#include "kit/material/TextField.h"
#include "kit/text/TextEditing.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/SemanticsWidgets.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class AdminDialogTextFieldState final : public kit::StateOf<AdminDialogTextField> {
public:
    // The controller is used without a null check, so the props must carry one. It is kept in
    // controller_ so that dispose unregisters from the very object that got the listener.
    void initState() override {
        controller_ = widget().props.controller;
        empty_ = controller_->text().isEmpty();
        listener_ = controller_->addListener([this] {
            const bool empty = controller_->text().isEmpty();
            // Rebuilds only when the text turns empty or stops being empty: going from "" to "a"
            // flips the flag and brings the icon in, while "a" to "ab" leaves it at false and
            // costs no rebuild.
            if (empty != empty_) setState([this, empty] { empty_ = empty; });
        });
    }
    // The listener captures this state by pointer, so it must be gone before the state is.
    void dispose() override { controller_->removeListener(listener_); }

    kit::WidgetRef build(kit::BuildContext&) override {
        const AdminDialogTextField::Props& p = widget().props;
        // The text box is the first layer and the icon, if any, comes after it, which puts the
        // icon on top.
        kit::WidgetList layers{field(p)};
        if (p.isClear && !empty_) {
            // Clearing is an edit: `data` follows the box, so a script never reads what the user has just cleared.
            auto controller = p.controller;
            // The tap handler owns copies of the controller and the callback, so it doesn't depend
            // on the props that were current when it was made.
            auto changed = p.onChanged;
            layers.push_back(kit::make<kit::Padding>(
                {.padding = kit::EdgeInsets::only(0, 2, p.isMinin ? 0 : 16, 0),
                 .child = kit::make<kit::Semantics>(
                     {.properties = {.label = u"清空"_s, .hint = u"清空输入框"_s},
                      .child = kit::make<kit::TapTarget>(
                          {.onActivate =
                               [controller, changed] {
                                   controller->clear();
                                   if (changed) changed(QString());
                               },
                           .child = kit::make<kit::Icon>({.icon = iconDataFromJson(base::Value(u"clear"_s)),
                                                          .size = 18,
                                                          .color = kit::Color(0xFF9E9E9E)})})})}));
        }
        std::optional<kit::Border> border;
        if (p.isBorder) border = kit::Border::all(kit::Color(0xFFE0E0E0), 1);
        // Centred in a box of its height; without one the box is as high as its content (an alignment would
        // stretch it over all the height it is offered).
        return kit::make<kit::Container>(
            {.height = p.height,
             .margin = p.isDialog ? kit::EdgeInsets::only(16, 8, 16, 0) : kit::EdgeInsets{},
             .alignment = p.height ? std::optional(kit::Alignment::center()) : std::nullopt,
             .decoration = kit::BoxDecoration{.color = kit::Color(0xFFF5F5F5),
                                              .border = border,
                                              .borderRadius = kit::BorderRadius::circular(2)},
             .child =
                 kit::make<kit::Stack>({.alignment = kit::Alignment::centerRight(), .children = std::move(layers)})});
    }

private:
    kit::WidgetRef field(const AdminDialogTextField::Props& p) const {
        const bool oneLine = p.maxLines && *p.maxLines == 1;
        const kit::TextInputType keyboard =
            p.keyboardType.value_or(oneLine ? kit::TextInputType::text() : kit::TextInputType::multiline());
        std::optional<int> lines;
        // The clamp comes before the cast, so a 64-bit count can't overflow the int: 0 or -3
        // becomes 1, and anything above 1048576 becomes 1048576. Without a limit, lines stays
        // empty.
        if (p.maxLines) lines = static_cast<int>(std::clamp<std::int64_t>(*p.maxLines, 1, 1 << 20));
        auto submitted = p.onSubmitted;
        kit::EditableText::Props editable{
            .focusNode = p.focusNode,
            .textAlign = p.textAlign,
            .readOnly = p.readOnly,
            .autofocus = p.autofocus,
            .maxLines = lines,
            .onChanged = p.onChanged,
            .onSubmitted =
                [submitted](const QString&) {
                    // The submitted text is dropped, as the callback takes none. The wrapper is
                    // never empty itself, so the check for a missing callback has to be made here.
                    if (submitted) submitted();
                },
            .keyboardType = keyboard,
        };
        // The right padding keeps typed text clear of the icon: an icon of 18 with an inset of 16
        // takes 34 of the 36 kept. In the isMinin form the icon has no inset, and 16 is kept for
        // it, or 8 when there is no clear icon.
        kit::InputDecoration decoration{
            .hintText = p.hintText,
            .prefix = p.prefix,
            .suffix = p.suffix,
            .isDense = p.isDense,
            .contentPadding =
                p.isMinin ? kit::EdgeInsets::only(8, 0, p.isClear ? 16 : 8, 0) : kit::EdgeInsets::only(16, 0, 36, 0),
        };
        // The outer container already draws the optional border, so the text field must not add
        // one of its own.
        decoration.border.kind = kit::InputBorderKind::none;
        // A prefix or suffix widget wins over its text; the text is used only when no widget is
        // given.
        if (!p.prefix && p.prefixText) decoration.prefixText = p.prefixText;
        if (!p.suffix && p.suffixText) decoration.suffixText = p.suffixText;
        return kit::make<kit::TextField>(
            {.controller = p.controller, .decoration = std::move(decoration), .editable = std::move(editable)});
    }

    std::shared_ptr<kit::TextEditingController> controller_;
    int listener_ = 0;
    bool empty_ = true;
};

} // namespace

std::unique_ptr<kit::State> AdminDialogTextField::createState() const {
    return std::make_unique<AdminDialogTextFieldState>();
}
