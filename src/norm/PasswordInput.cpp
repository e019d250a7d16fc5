/*
 * Shows a six-character PIN prompt with its own on-screen keyboard. On-screen buttons and hardware
 * keys both end in onKeyDown(), the one place that edits `text_` and calls the confirm callback.
 * Each edit goes through setState(), and the rebuild hands the text to the painter, which draws
 * dots instead of characters.
 */
#include "norm/PasswordInput.h"

#include "norm/PromptOverlay.h"
#include "norm/TqNorm.h"

#include "kit/focus/Focus.h"
#include "kit/material/Buttons.h"
#include "kit/material/Material.h"
#include "kit/painting/Canvas.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/FocusWidgets.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Text.h"

#include <QtCore/Qt>

using namespace Qt::Literals::StringLiterals;
using namespace kit;

namespace {

constexpr Color kPinGrey{0xFF707070};
constexpr Color kPinTitle{0xFF333333};
// Black at alpha 0x61, 97 of 255, or about 38 percent opaque, so the page behind stays visible.
constexpr Color kPinBackdrop{0x61000000};
// build() passes no cell count to PasswordFieldPaint, so the default count there has to agree with
// this length.
constexpr int kPinLength = 6;

} // namespace

std::unique_ptr<State> PasswordInput::createState() const {
    return std::make_unique<PasswordInputState>();
}

// The focus node is made once per state and reused by every build; a new one per build would lose
// the focus it had gained.
void PasswordInputState::initState() {
    text_.clear();
    focusNode_ = std::make_shared<FocusNode>();
}

void PasswordInputState::onKeyDown(const PasswordInput::KeyEvent& event) {
    if (event.isDelete()) {
        // Deleting from an empty field does nothing, which the clear button relies on.
        if (!text_.isEmpty()) setState([this] { text_.chop(1); });
        return;
    }
    // Taken as a copy, so the callback itself stays valid while it runs, even if it closes this
    // prompt.
    const auto confirm = widget().props.onConfirm;
    if (event.isCommit()) {
        // A commit hands over the text as it stands, even when it is shorter than six characters.
        if (confirm) confirm(text_);
        return;
    }
    // Labels of two or more characters are names of keys, not input, and must not end up in the
    // PIN.
    if (event.key.size() >= 2) return;
    setState([this, &event] {
        if (text_.size() < kPinLength) text_ += event.key;
    });
    // The sixth character submits by itself, with no commit key needed.
    if (text_.size() == kPinLength && confirm) confirm(text_);
}

void PasswordInputState::kbdListennerOnKey(const kit::KeyEvent& event) {
    // A key press also reports its release; reacting to the down event alone keeps one press from
    // entering two characters.
    if (event.type != KeyEventType::down) return;
    if (event.key == Qt::Key_Return || event.key == Qt::Key_Enter) {
        TqNorm::print(u"按下回车键"_s);
        onKeyDown({u"commit"_s});
        return;
    }
    // The typed keys are a PIN: they never go to the log.
    QString label = event.text;
    // Backspace is tested by key code first, because its text can be a control character that the
    // next branch would rename. Escape, U+001B, becomes "Control" and is then dropped for its
    // length.
    if (event.key == Qt::Key_Backspace)
        label = u"Backspace"_s;
    else if (label.size() == 1 && label[0].unicode() < 0x20)
        label = u"Control"_s;
    // Keys that produce no text, such as Shift alone, end here.
    if (label.isEmpty()) return;
    onKeyDown({label});
}

WidgetRef PasswordInputState::build(BuildContext&) {
    const auto& p = widget().props;
    WidgetRef cells = make<GestureDetector>(
        {.onTap = [] {},
         .child = make<SizedBox>({.width = 250, .height = 40, .child = make<PasswordFieldPaint>({.data = text_})})});
    WidgetRef cancel = make<TextButton>(
        {.onPressed = p.onCancel,
         .child = make<Text>({.data = u"取消验证"_s, .style = TextStyle{.color = Color(0x8A000000), .fontSize = 13}})});
    WidgetRef panel = make<Container>(
        {.padding = EdgeInsets::only(20, 20, 20, 0),
         .decoration = BoxDecoration{.color = Colors::white,
                                     .border = Border::all(Colors::white, 1),
                                     .borderRadius = BorderRadius::circular(15)},
         .child = make<Column>(
             {.mainAxisSize = MainAxisSize::min,
              .children = {make<Text>({.data = p.title, .style = TextStyle{.color = kPinTitle, .fontSize = 15}}),
                           make<SizedBox>({.height = 10}), cells, cancel}})});
    // The keyboard listener asks for the focus after every build, so that keys reach it whatever had it before.
    return prompt::focusAfterBuild(
        focusNode_,
        make<KeyboardListener>(
            {.focusNode = focusNode_,
             .autofocus = true,
             .onKeyEvent = [this](const kit::KeyEvent& e) { kbdListennerOnKey(e); },
             .child = make<Material>(
                 {.type = MaterialType::transparency,
                  .child = make<ColoredBox>(
                      {.color = kPinBackdrop,
                       .child = make<Column>(
                           {.children = {make<SizedBox>({.height = 60}), panel, make<Spacer>({}),
                                         make<MyKeyboard>({.callback = [this](const PasswordInput::KeyEvent& e) {
                                             // A confirm callback can close the prompt while key
                                             // events are still arriving, so they are passed on
                                             // only while the state is mounted.
                                             if (mounted()) onKeyDown(e);
                                         }})}})})})}));
}

void MyCustom::paint(Canvas& canvas, Size size) const {
    const Paint line{.color = kPinGrey, .style = PaintingStyle::stroke, .strokeWidth = 0};
    canvas.drawRRect(
        RRect::fromRectAndRadius(Rect::fromLTWH(0, 0, size.width, size.height), Radius::circular(size.height / 12)),
        line);
    // At 250 wide with six cells, each cell is about 41.7 wide. Dividers stand at 41.7, 83.3 and
    // so on, and the first dot is centred at 20.8 with a radius of about 5.2.
    const double cell = size.width / count_;
    for (int i = 1; i < count_; ++i)
        canvas.drawLine({cell * i, 0}, {cell * i, size.height}, line);
    // Capped at the cell count, so longer text cannot draw dots outside the frame.
    const int dots = std::min<int>(int(text_.size()), count_);
    for (int j = 0; j < dots; ++j)
        canvas.drawCircle({j * cell + cell / 2, size.height / 2}, cell / 8, Paint{.color = Colors::black});
}

bool MyCustom::shouldRepaint(const CustomPainter& oldDelegate) const {
    const auto* old = dynamic_cast<const MyCustom*>(&oldDelegate);
    // A painter of another type gives a null cast and forces a repaint; otherwise only a changed
    // text or count does.
    return !old || old->text_ != text_ || old->count_ != count_;
}

WidgetRef PasswordFieldPaint::build(BuildContext&) const {
    return make<CustomPaint>({.size = {250, 40}, .painter = std::make_shared<const MyCustom>(props.data, props.count)});
}

WidgetRef MyKeyboard::build(BuildContext&) const {
    const auto send = props.callback;
    // Makes the press handler for one key. It ignores the label the button passes and sends its
    // own, so the button may show "删除" while "del" goes out. Captures are by value because the
    // handler runs long after this build.
    const auto key = [send](const QString& label, int deletes = 0) {
        return [send, label, deletes](const QString&) {
            if (!send) return;
            if (deletes == 0) return send({label});
            // The clear button sends ten deletes, more than the PIN can hold. With four characters
            // entered, four deletes empty the field and the other six do nothing.
            for (int i = 0; i < deletes; ++i)
                send({u"del"_s});
        };
    };
    return make<LayoutBuilder>({.builder = [key](BuildContext&, const BoxConstraints& constraints) {
        // An unbounded parent gives an infinite width, which cannot be divided among buttons; 300
        // then makes each of the three 100 wide.
        const double width = std::isfinite(constraints.maxWidth) ? constraints.maxWidth : 300;
        const auto button = [&](const QString& label, std::function<void(const QString&)> action) {
            return make<CustomKbBtn>({.text = label, .width = width / 3, .callback = std::move(action)});
        };
        const auto digits = [&](int first) {
            return make<Row>({.children = {button(QString::number(first), key(QString::number(first))),
                                           button(QString::number(first + 1), key(QString::number(first + 1))),
                                           button(QString::number(first + 2), key(QString::number(first + 2)))}});
        };
        return make<Container>(
            {.width = width,
             .height = 250,
             .color = Colors::white,
             .child = make<Column>(
                 {.mainAxisAlignment = MainAxisAlignment::center,
                  .children = {digits(1), digits(4), digits(7),
                               make<Row>({.children = {button(u"删除"_s, key(u"del"_s)), button(u"0"_s, key(u"0"_s)),
                                                       button(u"清空"_s, key({}, 10))}})}})});
    }});
}

WidgetRef CustomKbBtn::build(BuildContext&) const {
    const auto action = props.callback;
    const QString label = props.text;
    return make<SizedBox>(
        {.width = props.width,
         .height = 50,
         .child = make<OutlinedButton>(
             {.style = ButtonLook{.minimumSize = Size{props.width, 50},
                                  .side = BorderSide{.color = Color(0x10333333), .width = 1},
                                  .shape = ShapeBorder{},
                                  .tapTargetSize = MaterialTapTargetSize::shrinkWrap}
                           .toStyle(),
              .onPressed =
                  [action, label] {
                      // Calling an empty std::function would throw, so a button without an action
                      // ignores the press.
                      if (action) action(label);
                  },
              .child = make<Text>({.data = label, .style = TextStyle{.color = kPinTitle, .fontSize = 20}})})});
}
