#include "kit/widgets/EditableText.h"
#include "KitPrinters.h"
#include "kit/host/OffscreenHost.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/SelectableText.h"
#include "kit/widgets/Text.h"
#include "kit/widgets/TextField.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QInputMethodEvent>

#include <gtest/gtest.h>

using namespace kit;
using namespace Qt::Literals::StringLiterals;

namespace {

const KeyRef kField = valueKey(u"field"_s);

struct Field {
    OffscreenHost host{{300, 100}};
    TextInput input{host.binding()};
    std::shared_ptr<TextEditingController> controller = std::make_shared<TextEditingController>();
    std::vector<QString> submitted{};

    explicit Field(EditableText::Props p = {}) {
        p.key = kField;
        p.controller = controller;
        p.style = TextStyle{.color = Colors::black, .fontSize = 20};
        p.cursorColor = Colors::red;
        p.onSubmitted = [this](const QString& s) { submitted.push_back(s); };
        host.setRoot(make<Align>({.alignment = Alignment::topLeft(),
                                  .child = make<SizedBox>({.width = 200, .child = make<EditableText>(std::move(p))})}));
    }
    EditableTextState* state() { return host.findState<EditableTextState>(kField); }
};

TEST(EditableTextView, tapFocusesThenKeysAndInputMethodEdit) {
    Field f;
    EXPECT_FALSE(f.state()->hasFocus());
    EXPECT_FALSE(f.host.sendKey(0, u"a"_s));
    f.host.tapKey(kField);
    f.host.pump();
    ASSERT_TRUE(f.state()->hasFocus());
    f.host.sendKey(0, u"a"_s);
    f.host.sendKey(0, u"\U0001F600"_s);
    f.host.sendKey(Qt::Key_Backspace);
    QInputMethodEvent preedit(u"ni"_s, {});
    f.input.sendInputMethodEvent(preedit);
    EXPECT_EQ(f.controller->value().composing, (TextRange{1, 3}));
    QInputMethodEvent commit;
    commit.setCommitString(u"你"_s);
    f.input.sendInputMethodEvent(commit);
    EXPECT_EQ(f.controller->text(), u"a你"_s);
    EXPECT_FALSE(f.controller->value().composing.isValid());
    f.host.sendKey(Qt::Key_Return);
    EXPECT_EQ(f.submitted, std::vector<QString>{u"a你"_s});
}

TEST(EditableTextView, caretBlinksOnTheClock) {
    Field f({.autofocus = true});
    f.host.pump();
    ASSERT_TRUE(f.state()->hasFocus());
    const Rect caret = [&] {
        auto* listener = dynamic_cast<RenderBoxWithChild*>(f.host.findRenderBox(kField));
        return static_cast<RenderEditable*>(listener->child())->caretRect();
    }();
    const Offset probe = caret.center();
    EXPECT_EQ(f.host.pixel(probe.dx, probe.dy), Colors::red.toQColor());
    f.host.pump(std::chrono::milliseconds(510));
    EXPECT_FALSE(f.state()->caretVisible());
    EXPECT_NE(f.host.pixel(probe.dx, probe.dy), Colors::red.toQColor());
    f.host.pump(std::chrono::milliseconds(500));
    EXPECT_TRUE(f.state()->caretVisible());
}

TEST(EditableTextView, obscuredTextShowsOneDotPerCharacter) {
    EXPECT_EQ(RenderEditable::displayText(u"a\U0001F600b"_s, true, u"\u2022"_s), u"\u2022\u2022\u200b\u2022"_s);
    Field shown;
    shown.controller->setText(u"12345"_s);
    Field hidden({.obscureText = true});
    hidden.controller->setText(u"12345"_s);
    shown.host.pump();
    hidden.host.pump();
    auto painted = [](Field& f) {
        auto* listener = dynamic_cast<RenderBoxWithChild*>(f.host.findRenderBox(kField));
        return static_cast<RenderEditable*>(listener->child())->textPainter().plainText();
    };
    EXPECT_EQ(painted(shown), u"12345"_s);
    EXPECT_EQ(painted(hidden), u"\u2022\u2022\u2022\u2022\u2022"_s);
    EXPECT_EQ(hidden.controller->text(), u"12345"_s);
}

} // namespace

#include "kit/widgets/Text.h"
#include "kit/widgets/TextField.h"

namespace {

const KeyRef kPrefix = valueKey(u"prefix"_s);
const KeyRef kSuffix = valueKey(u"suffix"_s);
const KeyRef kDecorated = valueKey(u"decorated"_s);

TEST(TextFieldView, decorationPartsSitAroundTheInput) {
    OffscreenHost host({300, 200});
    TextInput input{host.binding()};
    auto controller = std::make_shared<TextEditingController>();
    host.setRoot(
        make<Align>({.alignment = Alignment::topLeft(),
                     .child = make<SizedBox>(
                         {.width = 240,
                          .child = make<TextField>(
                              {.key = kDecorated,
                               .controller = controller,
                               .decoration = {.labelText = u"姓名"_s,
                                              .hintText = u"请输入"_s,
                                              .helperText = u"必填"_s,
                                              .counterText = u"0/10"_s,
                                              .prefixIcon = make<SizedBox>({.key = kPrefix, .width = 24, .height = 24}),
                                              .suffixIcon = make<SizedBox>({.key = kSuffix, .width = 24, .height = 24}),
                                              .border = {.kind = InputBorderKind::outline}},
                               .editable = {.style = TextStyle{.fontSize = 16}}})})}));
    EXPECT_TRUE(host.errors().empty());
    const Rect field = host.globalRect(kDecorated);
    const Rect prefix = host.globalRect(kPrefix);
    const Rect suffix = host.globalRect(kSuffix);
    EXPECT_EQ(field.width(), 240);
    EXPECT_EQ(prefix.left, 13); // the outline's width and padding
    EXPECT_EQ(suffix.right, 227);
    EXPECT_GT(prefix.top, 12 * 1.448);           // below the label line
    EXPECT_LT(prefix.bottom + 12, field.bottom); // helper line below the box
    // The hint shows while empty and goes once there is text.
    EXPECT_EQ(host.findElementsOfType<Text>().size(), 4u); // label, hint, helper, counter
    // The outline takes the focused colour once a tap focuses the field.
    EXPECT_NE(host.pixel(field.left + 0.5, prefix.center().dy), Color(0xFF2196F3).toQColor());
    host.tap(Offset{120, prefix.center().dy});
    host.pump();
    EXPECT_EQ(host.pixel(field.left + 0.5, prefix.center().dy), Color(0xFF2196F3).toQColor());
    controller->setText(u"张三"_s);
    host.pump();
    EXPECT_EQ(host.findElementsOfType<Text>().size(), 3u);
}

} // namespace

namespace {

TEST(SelectableTextView, selectsAndCopiesButNeverEdits) {
    OffscreenHost host({300, 100});
    TextInput input{host.binding()};
    host.setRoot(make<Align>(
        {.alignment = Alignment::topLeft(), .child = make<SelectableText>({.key = kField, .data = u"订单号 42"_s})}));
    host.tapKey(kField);
    host.sendKey(0, u"x"_s);
    host.sendKey(Qt::Key_Backspace);
    host.sendKey(Qt::Key_A, {}, Qt::ControlModifier);
    host.sendKey(Qt::Key_C, {}, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"订单号 42"_s);
    auto* state = dynamic_cast<EditableTextState*>(host.findElementsOfType<EditableText>().at(0)->stateBase());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->controller().text(), u"订单号 42"_s);
    EXPECT_EQ(state->controller().selection(), (TextSelection{0, 6}));
}

} // namespace
