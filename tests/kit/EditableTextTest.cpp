/*
 * Drives editable text with synthetic keys, pointers, input method events and frames, then checks
 * the controller, focus, caret, scroll offset and painted pixels. Input enters through the host,
 * or through TextInput for input methods, reaches the focused field and ends up in a shared
 * TextEditingController that the tests read directly. Text set on the controller by a test needs a
 * pumped frame before anything that depends on layout is used. The expected numbers rest on
 * ideographs being as wide as the font size, so at size 20 offset n sits at x = 20n on an
 * unscrolled first line.
 */
#include "kit/widgets/EditableText.h"
#include "KitPrinters.h"
#include "kit/host/OffscreenHost.h"
#include "kit/material/TextField.h"
#include "kit/text/RenderEditable.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/SelectableText.h"
#include "kit/widgets/Text.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QInputMethodEvent>

#include <gtest/gtest.h>

using namespace kit;
using namespace Qt::Literals::StringLiterals;

namespace {

const KeyRef kField = valueKey(u"field"_s);

// One field, 200 wide, at the top left of its own host. The host is declared first because input
// is bound from it during initialisation. The onSubmitted callback captures this, so a Field has
// to stay where it was constructed.
struct Field {
    OffscreenHost host{{300, 100}};
    TextInput& input = host.services().textInput();
    std::shared_ptr<TextEditingController> controller = std::make_shared<TextEditingController>();
    std::vector<QString> submitted{};

    // Takes the properties a test wants to vary. Key, controller, style, cursor colour and
    // onSubmitted are overwritten here, so passing those has no effect.
    explicit Field(EditableText::Props p = {}) {
        p.key = kField;
        p.controller = controller;
        p.style = TextStyle{.color = Colors::black, .fontSize = 20};
        p.cursorColor = Colors::red;
        p.onSubmitted = [this](const QString& s) { submitted.push_back(s); };
        // Align loosens the host's constraints, which lets the box be 200 wide instead of filling
        // all 300. The scrolling test counts on that width.
        host.setRoot(make<Align>({.alignment = Alignment::topLeft(),
                                  .child = make<SizedBox>({.width = 200, .child = make<EditableText>(std::move(p))})}));
    }
    EditableTextState* state() { return host.findState<EditableTextState>(kField); }
};

TEST(EditableTextView, tapFocusesThenKeysAndInputMethodEdit) {
    Field f;
    EXPECT_FALSE(f.state()->hasFocus());
    // sendKey tells whether anything took the key. Without focus nothing does, and the text stays
    // empty for the steps below.
    EXPECT_FALSE(f.host.sendKey(0, u"a"_s));
    f.host.tapKey(kField);
    f.host.pump();
    ASSERT_TRUE(f.state()->hasFocus());
    f.host.sendKey(0, u"a"_s);
    // The emoji is a surrogate pair, two UTF-16 units. One Backspace has to remove both, leaving
    // "a" and the caret at 1.
    f.host.sendKey(0, u"\U0001F600"_s);
    f.host.sendKey(Qt::Key_Backspace);
    QInputMethodEvent preedit(u"ni"_s, {});
    f.input.sendInputMethodEvent(preedit);
    // The preedit text is already part of the value: "ni" goes in at offset 1 and covers 1 to 3.
    // Half an emoji left behind would shift this range.
    EXPECT_EQ(f.controller->value().composing, (TextRange{1, 3}));
    QInputMethodEvent commit;
    // A commit replaces the preedit instead of following it, so the text becomes "a你" and not
    // "ani你", and the composing range is cleared.
    commit.setCommitString(u"你"_s);
    f.input.sendInputMethodEvent(commit);
    EXPECT_EQ(f.controller->text(), u"a你"_s);
    EXPECT_FALSE(f.controller->value().composing.isValid());
    f.host.sendKey(Qt::Key_Return);
    // Comparing the whole vector also proves that Return submitted once and that no earlier step
    // submitted anything.
    EXPECT_EQ(f.submitted, std::vector<QString>{u"a你"_s});
}

TEST(EditableTextView, aRemovedFocusedFieldLeavesTheInput) {
    Field f({.autofocus = true});
    f.host.pump();
    ASSERT_TRUE(f.state()->hasFocus());
    ASSERT_NE(f.input.client(), nullptr);
    f.host.setRoot(make<SizedBox>({}));
    // No frame is pumped in between, so the field must have let go of the input by the time
    // setRoot returns. A client left here would point at a field that is no longer in the tree.
    EXPECT_EQ(f.input.client(), nullptr);
    QInputMethodEvent commit;
    commit.setCommitString(u"字"_s);
    // With no client the event is refused, not queued for the next field that takes focus.
    EXPECT_FALSE(f.input.sendInputMethodEvent(commit));
    EXPECT_FALSE(f.host.sendKey(0, u"a"_s));
}

TEST(EditableTextView, theMouseShowsATextBeamOverTheField) {
    Field f;
    f.host.hover(f.host.globalRect(kField).center());
    EXPECT_EQ(f.host.services().mouseTracker().cursor(), Qt::IBeamCursor);
    // This point is inside the 300 by 100 host but right of the 200 wide field, so the cursor has
    // to fall back to the arrow.
    f.host.hover({250, 90});
    EXPECT_EQ(f.host.services().mouseTracker().cursor(), Qt::ArrowCursor);
}

TEST(EditableTextView, caretBlinksOnTheClock) {
    Field f({.autofocus = true});
    f.host.pump();
    ASSERT_TRUE(f.state()->hasFocus());
    const Rect caret = f.state()->renderEditable()->caretRect();
    // The caret rectangle is in the field's own coordinates. It serves as a host position here
    // because the field sits at the host's origin.
    const Offset probe = caret.center();
    EXPECT_EQ(f.host.pixel(probe.dx, probe.dy), Colors::red.toQColor());
    // The clock moves only as far as pump is told, which makes the blink predictable: the caret is
    // off at 510 ms and on again at 1010 ms.
    f.host.pump(std::chrono::milliseconds(510));
    EXPECT_FALSE(f.state()->caretVisible());
    EXPECT_NE(f.host.pixel(probe.dx, probe.dy), Colors::red.toQColor());
    f.host.pump(std::chrono::milliseconds(500));
    EXPECT_TRUE(f.state()->caretVisible());
}

TEST(EditableTextView, obscuredTextShowsOneDotPerCharacter) {
    // The emoji takes two units in the text, so its dot is followed by a zero-width space. Both
    // strings are then four units long, and an offset into one is valid in the other.
    EXPECT_EQ(RenderEditable::displayText(u"a\U0001F600b"_s, true, u"\u2022"_s), u"\u2022\u2022\u200b\u2022"_s);
    Field shown;
    shown.controller->setText(u"12345"_s);
    Field hidden({.obscureText = true});
    hidden.controller->setText(u"12345"_s);
    shown.host.pump();
    hidden.host.pump();
    // Reads the string that was laid out for painting, which may differ from the controller's
    // text. It is filled in by a frame, hence the pumps above.
    auto painted = [](Field& f) { return f.state()->renderEditable()->textPainter().plainText(); };
    EXPECT_EQ(painted(shown), u"12345"_s);
    EXPECT_EQ(painted(hidden), u"\u2022\u2022\u2022\u2022\u2022"_s);
    // Obscuring affects the display alone; the controller keeps the real text.
    EXPECT_EQ(hidden.controller->text(), u"12345"_s);
}

} // namespace

#include "kit/material/TextField.h"
#include "kit/widgets/Text.h"

namespace {

const KeyRef kPrefix = valueKey(u"prefix"_s);
const KeyRef kSuffix = valueKey(u"suffix"_s);
const KeyRef kDecorated = valueKey(u"decorated"_s);

// Checks the geometry first, then follows the number of Text widgets through the states resting,
// focused and filled to see when the hint is shown.
TEST(TextFieldView, decorationPartsSitAroundTheInput) {
    OffscreenHost host({300, 200});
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
    // The same inset of 13 as on the left: 240 - 13 = 227.
    EXPECT_EQ(suffix.right, 227);
    EXPECT_GT(prefix.top, 12 * 1.448);           // below the label line
    EXPECT_LT(prefix.bottom + 12, field.bottom); // helper line below the box
    // The hint waits while the label rests in the field, shows once the label floats, and goes with text.
    EXPECT_EQ(host.findElementsOfType<Text>().size(), 3u); // label, helper, counter
    // The outline takes the focused colour once a tap focuses the field.
    EXPECT_NE(host.pixel(field.left + 0.5, prefix.center().dy), Color(0xFF2196F3).toQColor());
    // The tap lands between the two icons, at their height, so it hits the input itself.
    host.tap(Offset{120, prefix.center().dy});
    // The label's move and the outline's colour need time to reach their final state, so frames
    // run until nothing changes any more.
    host.pumpAndSettle();
    // Half a unit inside the left edge lies on the outline's stroke. The same point was checked
    // before the tap, so the colour must come from the focus.
    EXPECT_EQ(host.pixel(field.left + 0.5, prefix.center().dy), Color(0xFF2196F3).toQColor());
    // The label has floated out of the way and the hint joins it, the helper and the counter.
    EXPECT_EQ(host.findElementsOfType<Text>().size(), 4u);
    controller->setText(u"张三"_s);
    host.pump();
    // Text in the field removes the hint while the floated label stays, so the count drops back to
    // three.
    EXPECT_EQ(host.findElementsOfType<Text>().size(), 3u);
}

} // namespace

namespace {

TEST(SelectableTextView, selectsAndCopiesButNeverEdits) {
    OffscreenHost host({300, 100});
    host.setRoot(make<Align>(
        {.alignment = Alignment::topLeft(), .child = make<SelectableText>({.key = kField, .data = u"订单号 42"_s})}));
    host.tapKey(kField);
    // The editing keys come before the copy. Had either changed the text, both the clipboard and
    // the controller would show it below.
    host.sendKey(0, u"x"_s);
    host.sendKey(Qt::Key_Backspace);
    host.sendKey(Qt::Key_A, {}, Qt::ControlModifier);
    host.sendKey(Qt::Key_C, {}, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"订单号 42"_s);
    // The key belongs to the SelectableText, so the EditableText it builds is found by type and
    // its state is reached through the element.
    auto* state = dynamic_cast<EditableTextState*>(host.findElementsOfType<EditableText>().at(0)->stateBase());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->controller().text(), u"订单号 42"_s);
    // Three ideographs, a space and two digits make six units, all selected by Ctrl+A.
    EXPECT_EQ(state->controller().selection(), (TextSelection{0, 6}));
}

} // namespace

#include "kit/widgets/FocusWidgets.h"

namespace {

const KeyRef kFirst = valueKey(u"first"_s);
const KeyRef kSecond = valueKey(u"second"_s);

// Two fields under a view's focus manager.
struct Form {
    // The host comes first because both the focus manager and the input reference are initialised
    // from it.
    OffscreenHost host{{300, 200}};
    FocusManager focus{host.binding()};
    TextInput& input = host.services().textInput();
    std::shared_ptr<TextEditingController> first = std::make_shared<TextEditingController>();
    std::shared_ptr<TextEditingController> second = std::make_shared<TextEditingController>();
    std::shared_ptr<FocusNode> secondNode = std::make_shared<FocusNode>();

    Form() {
        // Builds one field of the form. Without a node, as for the first field, the state still
        // offers one through focusNode(). The empty maxLines lifts the line limit, so long text
        // wraps at 200; the arrow key and triple click tests depend on that.
        auto field = [](const KeyRef& key, std::shared_ptr<TextEditingController> c,
                        std::shared_ptr<FocusNode> node = {}) {
            return make<SizedBox>({.width = 200,
                                   .child = make<EditableText>({.key = key,
                                                                .controller = std::move(c),
                                                                .focusNode = std::move(node),
                                                                .style = TextStyle{.fontSize = 20},
                                                                .maxLines = {}})});
        };
        host.setRoot(make<FocusManagerScope>(
            {.manager = &focus,
             .child = make<Align>(
                 {.alignment = Alignment::topLeft(),
                  .child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                         .children = {field(kFirst, first), field(kSecond, second, secondNode)}})})}));
    }
    EditableTextState* state(const KeyRef& key) { return host.findState<EditableTextState>(key); }
    // A point on the first line, 5 into the 20 wide character that starts at the offset. The
    // nearest caret position is then the offset itself: offset 3 gives x = 65, closest to 60. This
    // holds for ideographs only, not for narrower Latin letters.
    Offset at(const KeyRef& key, int offset) {
        const Rect r = host.globalRect(key);
        return r.topLeft() + Offset{offset * 20.0 + 5, 10};
    }
};

TEST(EditableTextView, focusNodesCarryFocusKeysAndInputMethods) {
    Form f;
    f.host.tapKey(kFirst);
    ASSERT_TRUE(f.state(kFirst)->focusNode().hasPrimaryFocus());
    EXPECT_TRUE(f.state(kFirst)->hasFocus());
    f.host.sendKey(0, u"甲"_s);
    // Tab moves the focus through the manager; keys and input methods follow it.
    f.host.sendKey(Qt::Key_Tab);
    EXPECT_FALSE(f.state(kFirst)->hasFocus());
    EXPECT_TRUE(f.secondNode->hasPrimaryFocus());
    EXPECT_TRUE(f.state(kSecond)->hasFocus());
    // Typed text and the commit below take different routes, by key and by input method. Both must
    // end in the second field, in this order.
    f.host.sendKey(0, u"乙"_s);
    QInputMethodEvent commit;
    commit.setCommitString(u"丙"_s);
    EXPECT_TRUE(f.input.sendInputMethodEvent(commit));
    // The queries below include the caret's rectangle, which needs the new text to be laid out.
    f.host.pump();
    EXPECT_EQ(f.first->text(), u"甲"_s);
    EXPECT_EQ(f.second->text(), u"乙丙"_s);
    EXPECT_EQ(f.input.inputMethodQuery(Qt::ImSurroundingText).toString(), u"乙丙"_s);
    EXPECT_EQ(f.input.inputMethodQuery(Qt::ImCursorPosition).toInt(), 2);
    EXPECT_TRUE(f.input.inputMethodQuery(Qt::ImEnabled).toBool());
    const QRectF caret = f.input.inputMethodQuery(Qt::ImCursorRectangle).toRectF();
    // The rectangle is in host coordinates: two ideographs of 20 put the caret 40 right of the
    // field's edge.
    EXPECT_NEAR(caret.left(), f.host.globalRect(kSecond).left + 40, 0.5);
    // The caret must also lie below the first field. Both fields share a left edge, so the
    // horizontal check alone could not tell them apart.
    EXPECT_GT(caret.top(), f.host.globalRect(kFirst).bottom - 0.5);
    // Unfocused, nothing takes text and input methods turn off.
    f.secondNode->unfocus();
    f.host.pump();
    EXPECT_FALSE(f.state(kSecond)->hasFocus());
    EXPECT_FALSE(f.input.sendInputMethodEvent(commit));
    EXPECT_FALSE(f.input.inputMethodQuery(Qt::ImEnabled).toBool());
    EXPECT_FALSE(f.host.sendKey(0, u"丁"_s));
}

TEST(EditableTextView, mouseDragsDoubleClicksAndShiftClicksSelect) {
    Form f;
    // Ideographs take offsets 0 to 5, the space is at 5, and the word "six" runs from 6 to 9.
    f.first->setText(u"一二三四五 six"_s);
    f.host.pump();
    // The mouse kind matters: a mouse drag selects, while a touch drag, tried at the end of this
    // test, does not.
    auto press = [&](int offset) { f.host.pointerDown(f.at(kFirst, offset), 1, PointerDeviceKind::mouse); };
    press(1);
    f.host.pointerMove(f.at(kFirst, 3));
    f.host.pointerMove(f.at(kFirst, 4));
    f.host.pointerUp();
    // The press at 1 stays as the base while the extent follows the pointer through 3 to 4.
    EXPECT_EQ(f.first->selection(), (TextSelection{1, 4}));
    EXPECT_TRUE(f.state(kFirst)->hasFocus());
    // A second press at once in the same place selects the word there.
    f.host.pump(std::chrono::milliseconds(400));
    // The ideographs end at x = 100, so 110 reaches the word "six" after the space.
    const Offset six = f.host.globalRect(kFirst).topLeft() + Offset{110, 10};
    f.host.pointerDown(six, 1, PointerDeviceKind::mouse);
    f.host.pointerUp();
    // 100 ms is short enough for the next press to count as the second of a double click. The 400
    // ms pumps in this test do the opposite and end a click series.
    f.host.pump(std::chrono::milliseconds(100));
    EXPECT_TRUE(f.first->selection().isCollapsed());
    f.host.pointerDown(six, 1, PointerDeviceKind::mouse);
    f.host.pointerUp();
    EXPECT_EQ(f.first->selection(), (TextSelection{6, 9}));
    // Shift held: a click extends from the selection's base.
    f.host.pump(std::chrono::milliseconds(400));
    f.first->setSelection(TextSelection::collapsed(1));
    // Shift is sent as separate down and up events so that it is held while the pointer is pressed
    // and released.
    f.host.binding().dispatchKeyEvent({.type = KeyEventType::down, .key = Qt::Key_Shift});
    press(3);
    f.host.pointerUp();
    f.host.binding().dispatchKeyEvent({.type = KeyEventType::up, .key = Qt::Key_Shift});
    // The base set at 1 is kept and the click at 3 moves the extent. A plain click would have
    // given a collapsed selection at 3.
    EXPECT_EQ(f.first->selection(), (TextSelection{1, 3}));
    // A touch drag is no tap: it leaves the selection alone for whatever scrolls; a touch tap places the caret.
    f.host.pump(std::chrono::milliseconds(400));
    f.host.drag(f.at(kFirst, 0), {40, 0});
    EXPECT_EQ(f.first->selection(), (TextSelection{1, 3}));
    f.host.tap(f.at(kFirst, 2));
    EXPECT_EQ(f.first->selection(), (TextSelection{2, 2}));
}

TEST(EditableTextView, doubleAndTripleClicksSelectTheWordAndTheLineUnderThePointer) {
    Form f;
    // The words run 0 to 5, 6 to 11, 12 to 18 and 19 to 23, with the line break at 11.
    f.first->setText(u"hello world\nsecond line"_s);
    f.host.pump();
    // Character positions are taken from the field's own layout because Latin letters differ in
    // width. The text stays the same throughout, so they remain valid.
    const TextPainter& painter = f.state(kFirst)->renderEditable()->textPainter();
    const Offset origin = f.host.globalRect(kFirst).topLeft();
    // On the right half of a character, where the nearest caret position lies after it.
    auto rightHalf = [&](int index) {
        const Offset left = painter.getOffsetForCaret({index});
        const double right = painter.getOffsetForCaret({index + 1}).dx;
        // Three quarters of the way across the character. For index 4, the "o" of "hello", the
        // nearest caret position is 5, already past the word, so choosing the word by caret
        // position could pick the wrong one.
        return origin + Offset{(left.dx + 3 * right) / 4, left.dy + 10};
    };
    auto clicks = [&](Offset at, int n) {
        // The long pause ends any earlier click series, so n counts from one. The 50 ms after each
        // click keep the series going.
        f.host.pump(std::chrono::milliseconds(400));
        for (int i = 0; i < n; ++i) {
            f.host.pointerDown(at, 1, PointerDeviceKind::mouse);
            f.host.pointerUp();
            f.host.pump(std::chrono::milliseconds(50));
        }
    };
    // The character to click, how often, and the selection expected afterwards. Four clicks on
    // index 2 act like a single one: the caret goes to the position nearest the right half, which
    // is 3.
    const struct {
        int index;
        int clicks;
        TextSelection selected;
    } cases[] = {
        {4, 2, {0, 5}},                    // the last letter of a word
        {10, 2, {6, 11}},                  // the last letter of a line
        {2, 3, {0, 11}},                   // a line, without its break
        {14, 3, {12, 23}}, {2, 4, {3, 3}}, // a fourth click starts over
    };
    for (const auto& c : cases) {
        clicks(rightHalf(c.index), c.clicks);
        EXPECT_EQ(f.first->selection(), c.selected) << c.index << " x" << c.clicks;
    }
    // Held after a double click, the press drags the selection on by whole words, either way.
    clicks(rightHalf(7), 1);
    // This is the second press of a double click, so it selects "world", 6 to 11, and is then held
    // for the moves below.
    f.host.pointerDown(rightHalf(7), 1, PointerDeviceKind::mouse);
    f.host.pointerMove(rightHalf(14));
    // Index 14 lies inside "second", and the selection grows to that word's end at 18, not just to
    // the pointer.
    EXPECT_EQ(f.first->selection(), (TextSelection{6, 18}));
    f.host.pointerMove(rightHalf(1));
    // Dragging back past the start moves the base to 11, the far end of "world". The word first
    // clicked stays selected while the extent goes to the start of "hello".
    EXPECT_EQ(f.first->selection(), (TextSelection{11, 0}));
    f.host.pointerUp();
}

TEST(EditableTextView, withoutInteractiveSelectionAPointerOnlyPlacesTheCaret) {
    Field f({.enableInteractiveSelection = false});
    f.controller->setText(u"一二三四五"_s);
    f.host.pump();
    const Offset origin = f.host.globalRect(kField).topLeft();
    f.host.pointerDown(origin + Offset{25, 10}, 1, PointerDeviceKind::mouse);
    f.host.pointerMove(origin + Offset{85, 10});
    f.host.pointerUp();
    // x = 25 is nearest to offset 1. The move to 85 would reach offset 4 if drags selected.
    EXPECT_EQ(f.controller->selection(), (TextSelection{1, 1}));
    f.host.pointerDown(origin + Offset{25, 10}, 1, PointerDeviceKind::mouse);
    f.host.pointerUp();
    EXPECT_EQ(f.controller->selection(), (TextSelection{1, 1})); // no word on a double click
}

TEST(EditableTextView, longTextScrollsToKeepTheCaretInView) {
    Field f({.autofocus = true});
    f.host.pump();
    for (int i = 0; i < 15; ++i)
        f.host.sendKey(0, u"字"_s);
    RenderEditable* box = f.state()->renderEditable();
    const Rect caret = box->caretRect();
    // The text is 15 * 20 = 300 wide and the caret needs 2 more. Less the 200 in view, that leaves
    // 102 scrolled away.
    EXPECT_NEAR(box->scrollOffset().dx, 15 * 20 + 2 - 200, 0.5);
    EXPECT_NEAR(caret.right, 200, 0.1);
    // The caret rectangle already accounts for scrolling, so it can be used as a pixel position as
    // it is.
    EXPECT_EQ(f.host.pixel(caret.center().dx, caret.center().dy), Colors::red.toQColor());
    // A tap lands on the text under it, scrolled as it is.
    f.host.tap(f.host.globalRect(kField).topLeft() + Offset{45, 10});
    // x = 45 in view is 45 + 102 = 147 in the text, nearest to 7 * 20 = 140.
    EXPECT_EQ(f.controller->selection(), (TextSelection{7, 7}));
    // The new caret appears at 140 - 102 = 38, already in view, so the text must not move.
    EXPECT_NEAR(box->scrollOffset().dx, 102, 0.5);
    f.host.sendKey(Qt::Key_Home);
    EXPECT_EQ(box->scrollOffset().dx, 0);
}

TEST(EditableTextView, arrowsMoveByLaidOutLines) {
    Form f;
    f.host.tapKey(kFirst);
    // Thirteen ideographs in a width of 200, less room for the caret, break into lines of nine and
    // four: offsets 0 to 9 and 9 to 13.
    f.first->setValue({u"一二三四五六七八九十一二三"_s, TextSelection::collapsed(2), TextRange::empty()});
    // Up, Down and End work on laid out lines, so the new text needs a frame before the first
    // arrow key.
    f.host.pump();
    f.host.sendKey(Qt::Key_Down);
    // Column 2 of the first line becomes 9 + 2 = 11 on the second.
    EXPECT_EQ(f.first->selection(), (TextSelection{11, 11})); // nine ideographs a line beside the caret's room
    f.host.sendKey(Qt::Key_End);
    EXPECT_EQ(f.first->selection(), (TextSelection{13, 13}));
    f.host.sendKey(Qt::Key_Up);
    // From 13, column 4 of the second line, Up leads to offset 4.
    EXPECT_EQ(f.first->selection(), (TextSelection{4, 4}));
    f.host.sendKey(Qt::Key_End);
    EXPECT_EQ(f.first->selection(), (TextSelection{9, 9}));
    // Offset 9 is both the end of the first line and the start of the second. The upstream
    // affinity is what keeps the caret on the first.
    EXPECT_EQ(f.first->selection().affinity, TextAffinity::upstream);
}

} // namespace

#include "kit/host/WindowHost.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QInputMethodQueryEvent>

namespace {

// The same input method path as above, but entered through Qt events sent to the window itself.
TEST(EditableTextView, windowForwardsInputMethodEventsAndQueries) {
    WindowHost window;
    window.binding().setViewConfiguration({300, 100}, 1); // as a shown window of that size would
    auto controller = std::make_shared<TextEditingController>(u"你"_s);
    window.setRoot(
        make<Align>({.alignment = Alignment::topLeft(),
                     .child = make<SizedBox>(
                         {.width = 200,
                          .child = make<EditableText>(
                              {.controller = controller, .style = TextStyle{.fontSize = 20}, .autofocus = true})})}));
    // The first frame builds the field and lets autofocus take effect; until then no field could
    // receive the preedit.
    window.binding().drawFrame();
    QInputMethodEvent preedit(u"hao"_s, {});
    // sendEvent delivers before it returns, so the controller can be checked at once without
    // running an event loop.
    QCoreApplication::sendEvent(&window, &preedit);
    EXPECT_EQ(controller->value().composing, (TextRange{1, 4}));
    QInputMethodEvent commit;
    commit.setCommitString(u"好"_s);
    QCoreApplication::sendEvent(&window, &commit);
    EXPECT_EQ(controller->text(), u"你好"_s);
    // Lays out the committed text, since the caret rectangle asked for below depends on it.
    window.binding().drawFrame();
    QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImCursorPosition | Qt::ImSurroundingText | Qt::ImCursorRectangle);
    QCoreApplication::sendEvent(&window, &query);
    EXPECT_TRUE(query.value(Qt::ImEnabled).toBool());
    EXPECT_EQ(query.value(Qt::ImCursorPosition).toInt(), 2);
    EXPECT_EQ(query.value(Qt::ImSurroundingText).toString(), u"你好"_s);
    // Two ideographs of 20, with the field at the window's left edge.
    EXPECT_NEAR(query.value(Qt::ImCursorRectangle).toRectF().left(), 40, 0.5);
}

TEST(EditableTextView, theWheelBringsUpTheLinesPastMaxLinesUntilTheCaretMoves) {
    Field f(EditableText::Props{.readOnly = true, .maxLines = 3});
    // Eight lines in a box that shows three, with the caret at the very start.
    f.controller->setValue({.text = u"1\n2\n3\n4\n5\n6\n7\n8"_s, .selection = TextSelection::collapsed(0)});
    f.host.pump();
    RenderEditable* box = f.state()->renderEditable();
    ASSERT_NE(box, nullptr);
    // The box is as tall as its three lines, so a third of it is one line's height, whatever the
    // font's metrics.
    const double line = box->size().height / 3;
    EXPECT_EQ(box->scrollOffset().dy, 0);
    const Offset over = f.host.globalRect(kField).center();
    f.host.scroll(over, {0, line * 2});
    f.host.pump();
    EXPECT_NEAR(box->scrollOffset().dy, line * 2, 0.5);
    // Past the last line it stops there, and a repaint keeps it there.
    f.host.scroll(over, {0, line * 20});
    f.host.pump();
    // Eight lines less the three in view leave at most five to scroll, although twenty more were
    // asked for.
    EXPECT_NEAR(box->scrollOffset().dy, line * 5, 1);
    f.host.pump();
    EXPECT_NEAR(box->scrollOffset().dy, line * 5, 1);
    // The caret moved (to the second line's start) brings the text back to it: that line on top.
    f.controller->setValue({.text = f.controller->text(), .selection = TextSelection::collapsed(2)});
    f.host.pump();
    // Offset 2 follows "1" and its break, so it starts the second line. Coming from below, the
    // text scrolls back just far enough to show that line, which is one line down from the top.
    EXPECT_NEAR(box->scrollOffset().dy, line, 0.5);
}

} // namespace
