/*
 * Shows a modal text prompt and hands the typed text back to the awaiting coroutine. One text
 * controller and one focus node are shared by the field, the quick-input chips and the confirm
 * button, so a tapped chip edits the same text that confirm later reads. The field and the buttons
 * leave through one close callback, which pops the route with either a string or an empty result.
 * The coroutine waits for that pop and turns the result into an optional string. Text controller
 * and focus node are kept alive a little past the pop, for the closing animation.
 */
#include "norm/PromptOverlay.h"
#include "norm/TqNorm.h"

#include "base/Clock.h"
#include "base/TextForm.h"
#include "kit/animation/Animation.h"
#include "kit/focus/Focus.h"
#include "kit/material/Buttons.h"
#include "kit/material/Chip.h"
#include "kit/material/Material.h"
#include "kit/material/TextField.h"
#include "kit/navigation/Navigator.h"
#include "kit/navigation/Routes.h"
#include "kit/text/TextEditing.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/MediaQuery.h"
#include "kit/widgets/Text.h"
#include "kit/widgets/Transitions.h"

using namespace Qt::Literals::StringLiterals;
using namespace kit;

namespace {

constexpr char32_t kInputClear = 0xe14c;

// The range runs from 0 to the text's length, so "abcd" gives 0 to 4 and an empty text gives an
// empty range at 0. It has to be called after the text is set, since the length is read at that
// moment.
void selectAll(TextEditingController& controller) {
    controller.setSelection({0, int(controller.text().size())});
}

// What the chip shows and what it writes into the field are kept apart, because a map entry may
// give them different texts.
struct QuickInput {
    QString label;
    QString value;
};

// A map entry supplies "title" and "value" separately; anything else serves as both. Strings are
// taken as they are and other kinds go through base::textForm, so {title: "Ten", value: 10} keeps
// the label Ten and gets the text form of 10 as its value.
QuickInput quickInputOf(const base::Value& entry) {
    if (entry.isMap()) {
        const base::Value title = entry.get(u"title"_s), value = entry.get(u"value"_s);
        return {title.isString() ? title.toString() : base::textForm(title),
                value.isString() ? value.toString() : base::textForm(value)};
    }
    const QString text = entry.isString() ? entry.toString() : base::textForm(entry);
    return {text, text};
}

WidgetRef boldText(const QString& text, Color color, std::optional<double> size = std::nullopt) {
    return make<Text>(
        {.data = text, .style = TextStyle{.color = color, .fontSize = size, .fontWeight = FontWeight::bold()}});
}

using CloseDialog = std::function<void(std::optional<QString>)>;

// The outlined field with its clear button; Enter confirms a one-line field.
WidgetRef inputField(const std::shared_ptr<TextEditingController>& controller, const std::shared_ptr<FocusNode>& focus,
                     const InputDialogOptions& o, const CloseDialog& close) {
    // An unset maxLines stands for the multi-line case; otherwise the field is held to one line.
    EditableText::Props editable{.focusNode = focus,
                                 .maxLines = o.allowMultiline ? std::nullopt : std::optional<int>(1),
                                 .keyboardType = o.keyboardType};
    if (!o.allowMultiline) editable.onSubmitted = [close](const QString& text) { close(text); };
    // The length limit is passed on for a one-line field only; with allowMultiline set,
    // o.maxLength has no effect.
    return make<TextField>(
        {.controller = controller,
         .decoration = {.hintText = o.hintText,
                        .suffixIcon = make<IconButton>({.onPressed = [controller] { controller->clear(); },
                                                        .icon = make<Icon>({.icon = IconData::material(kInputClear)})}),
                        .border = {.kind = InputBorderKind::outline}},
         .editable = std::move(editable),
         .maxLength = o.allowMultiline ? std::nullopt : o.maxLength});
}

// The quick inputs as chips: a tap puts the chip's value into the field.
WidgetRef quickInputChips(const std::vector<QuickInput>& chips,
                          const std::shared_ptr<TextEditingController>& controller,
                          const std::shared_ptr<FocusNode>& focus, bool selectAllText) {
    WidgetList chipViews;
    for (const QuickInput& chip : chips)
        chipViews.push_back(
            make<RawChip>({.label = make<Text>({.data = chip.label, .style = TextStyle{.color = Colors::white}}),
                           .labelPadding = EdgeInsets::all(2),
                           .backgroundColor = Color(0xFF64B5F6),
                           .elevation = 5,
                           .onPressed = [controller, focus, value = chip.value, selectAllText] {
                               // The text goes in before the selection, because both branches
                               // below place offsets that belong to the new text. For the value
                               // "2024" the selection becomes 0 to 4, or the caret stands at 4.
                               controller->setText(value);
                               if (selectAllText)
                                   selectAll(*controller);
                               else
                                   controller->setSelection(TextSelection::collapsed(int(value.size())));
                               // Tapping a chip asks for the focus again so that typing can go on
                               // in the field.
                               focus->requestFocus();
                           }}));
    return make<Wrap>({.spacing = 4, .runSpacing = 4, .children = std::move(chipViews)});
}

// Cancel (when allowed) and confirm, which refuses an empty text unless that is allowed.
WidgetRef dialogButtons(const InputDialogOptions& o, const CloseDialog& close,
                        const std::shared_ptr<TextEditingController>& controller) {
    WidgetList buttons;
    // Cancel closes with nullopt, which the caller can tell apart from a confirmed empty string.
    if (o.allowCancel)
        buttons.push_back(make<TextButton>(
            {.onPressed = [close] { close(std::nullopt); }, .child = boldText(o.cancelTitle, Colors::black, 16)}));
    // The flag is copied into the callback because o is only a reference here and the press comes
    // after this function has returned.
    buttons.push_back(make<TextButton>({.onPressed =
                                            [close, controller, allowNull = o.allowNullText] {
                                                // A refused empty text shows a toast and leaves the
                                                // dialog open, so the person can go on typing.
                                                if (controller->text().isEmpty() && !allowNull)
                                                    ToastService::instance().showText({.text = u"不允许输入空文本哦"_s,
                                                                                       .align = Alignment::center()});
                                                else
                                                    close(controller->text());
                                            },
                                        .child = boldText(o.confirmTitle, Colors::blue, 16)}));
    return make<Padding>(
        {.padding = EdgeInsets::only(0, 10),
         .child = make<Row>({.mainAxisAlignment = MainAxisAlignment::end, .children = std::move(buttons)})});
}

// The white rounded card, 70 % of the window wide, centred, that holds the dialog's column.
WidgetRef dialogCard(BuildContext& dialogContext, WidgetList column) {
    // The width is read from the dialog's own context at build time: a window 1000 wide gives a
    // card of 700.
    const double width = MediaQuery::of(dialogContext).size.width * 0.7;
    return make<Center>(
        {.child = make<Material>(
             {.type = MaterialType::transparency,
              .child = make<Container>({.width = width,
                                        .padding = EdgeInsets::all(20),
                                        .decoration = BoxDecoration{.color = Colors::white,
                                                                    .border = Border::all(Colors::white, 1),
                                                                    .borderRadius = BorderRadius::circular(15)},
                                        .child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                                               .crossAxisAlignment = CrossAxisAlignment::start,
                                                               .children = std::move(column)})})})});
}

} // namespace

// Fade and slide are driven by the same animation but through different curves. The slide's offset
// goes from 0.3 to 0 vertically, so the child ends at its normal place.
WidgetRef TqNorm::buildDialogTransitions(BuildContext&, const AnimationRef<double>& animation, const WidgetRef& child) {
    // Static, so the curve is built once and shared by later dialogs.
    static const CurveRef elastic = std::make_shared<const ElasticCurve>(CurveEnds::out, 0.85);
    return make<FadeTransition>({.opacity = std::make_shared<CurvedAnimation>(animation, Curves::easeOut),
                                 .child = make<FractionalSlide>({.animation = std::make_shared<CurvedAnimation>(
                                                                     animation, elastic, Curves::easeOutBack),
                                                                 .begin = {0, 0.3},
                                                                 .end = {0, 0},
                                                                 .child = child})});
}

// Yields the confirmed text, or nullopt when the dialog closes without one. The other arguments
// are taken by value and live in the coroutine frame, while context is a reference and is used
// only before the first co_await.
QCoro::Task<std::optional<QString>> TqNorm::showInputDialog(BuildContext& context, base::Value quickInputs,
                                                            QString title, InputDialogOptions o) {
    // Shared ownership is needed because the page builder, the widget callbacks and the delayed
    // release at the end all hold the controller.
    auto controller = std::make_shared<TextEditingController>(o.data);
    auto focus = std::make_shared<FocusNode>();
    // The listener holds the controller weakly, so the focus node does not prolong its life; once
    // the controller is gone the callback does nothing.
    if (o.autoSelectAll)
        focus->addListener([weak = std::weak_ptr<TextEditingController>(controller)] {
            if (auto c = weak.lock()) selectAll(*c);
        });

    std::vector<QuickInput> chips;
    // Quick inputs that are not a list leave chips empty, and the dialog is then built without
    // that section.
    if (const base::List* list = quickInputs.asList())
        for (const auto& entry : *list)
            chips.push_back(quickInputOf(entry));

    // Captures by copy, since the builder outlives this statement. The controller and focus node
    // are copied as pointers, so building the page again would keep the text typed so far.
    RoutePageBuilder page = [=](BuildContext& dialogContext, const AnimationRef<double>&) -> WidgetRef {
        NavigatorState* navigator = Navigator::maybeOf(dialogContext);
        // The single way out for the buttons and the field. Without a navigator it does nothing.
        const CloseDialog close = [navigator](std::optional<QString> result) {
            if (!navigator) return;
            // The result must hold exactly a QString, since the any_cast after the wait looks for
            // that type; an empty RouteResult stands for cancel.
            navigator->pop(result ? RouteResult(*result) : RouteResult());
        };
        WidgetList column{boldText(title, Colors::black, 20), make<SizedBox>({.height = 10}),
                          inputField(controller, focus, o, close)};
        if (!chips.empty()) {
            column.push_back(make<Padding>(
                {.padding = EdgeInsets::symmetric(0, 10), .child = boldText(o.quickInputTitle, Colors::black)}));
            column.push_back(quickInputChips(chips, controller, focus, o.autoSelectAll));
        }
        column.push_back(dialogButtons(o, close, controller));
        return prompt::focusAfterBuild(focus, dialogCard(dialogContext, std::move(column)));
    };
    // allowCancel governs the barrier as well as the cancel button, so switching it off removes
    // both ways out together.
    GeneralDialogOptions options{.pageBuilder = std::move(page),
                                 .barrierDismissible = o.allowCancel,
                                 .barrierLabel = title,
                                 .barrierColor = Color(0x80000000),
                                 .transitionDuration = std::chrono::milliseconds(550),
                                 .transitionBuilder = &TqNorm::buildDialogTransitions};
    base::Completer<RouteResult> popped = showGeneralDialog(context, std::move(options));
    // The coroutine is suspended here until the route is popped.
    const RouteResult result = co_await popped;
    // The field may still be fading out: it goes a second later.
    base::currentClock().singleShot(std::chrono::seconds(1), [controller, focus] {});
    // An empty string still counts as a result and is returned as such; a result that holds no
    // QString falls through to nullopt.
    if (const QString* text = std::any_cast<QString>(&result)) co_return *text;
    co_return std::nullopt;
}
