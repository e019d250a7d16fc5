/*
 * Checks how a text field lays out and paints its decoration, and how it takes or gives up focus
 * and input. Fields are built in an offscreen host at a known width, then measured through keyed
 * rectangles, the boxes of their texts and single pixels. Expected sizes are sums of paddings,
 * line widths and text lines, a line being 1.448 times the font size. The later tests send keys,
 * taps and mouse clicks, and compare the controller's text, the attached input client and the
 * primary focus.
 */
#include "KitPrinters.h"
#include "kit/host/OffscreenHost.h"
#include "kit/material/TextField.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Text.h"

#include "support/NamedCase.h"
#include <gtest/gtest.h>

using namespace kit;
using namespace Qt::Literals::StringLiterals;

namespace {

using testing_support::PrintTo;

const KeyRef kField = valueKey(u"field"_s);
const KeyRef kPrefix = valueKey(u"prefix"_s);

// One decorated field, 240 wide, in the top left corner of a white view, so coordinates in the
// field and in the view agree and bare ground reads as grey 255. The fixed text size of 20 gives
// the line height of 28.96 on which the expected heights rest.
struct Decorated {
    // Must stay ahead of input, which refers to a service of this host and is initialised after
    // it.
    OffscreenHost host{{300, 200}};
    TextInput& input = host.services().textInput();
    std::shared_ptr<TextEditingController> controller = std::make_shared<TextEditingController>();

    explicit Decorated(InputDecoration d) {
        host.setRoot(make<ColoredBox>(
            {.color = Colors::white,
             .child =
                 make<Align>({.alignment = Alignment::topLeft(),
                              .child = make<SizedBox>(
                                  {.width = 240,
                                   .child = make<TextField>({.key = kField,
                                                             .controller = controller,
                                                             .decoration = std::move(d),
                                                             .editable = {.style = TextStyle{.fontSize = 20}}})})})}));
    }
    Rect field() const { return host.globalRect(kField); }
    // Brightness from 0 to 255, so a line can be told from its ground without knowing its colour.
    int grey(double x, double y) const { return qGray(host.pixel(x, y).rgb()); }
    // A text's box in view coordinates.
    Rect textBox(const QString& data) const {
        // Takes the first text with this content. When there is none the caller gets an empty
        // rectangle, and its measurements fail instead of a null being followed.
        for (Element* e : host.findElementsOfType<Text>())
            if (static_cast<const Text&>(e->widget()).props.data == data) {
                auto* box = dynamic_cast<RenderBox*>(e->findRenderObject());
                // The position is mapped to the view, but the size is the box's own from layout. A
                // label that merely painted itself smaller through a transform would keep its old
                // height here.
                return Rect::fromOffsetSize(box->localToGlobal({}), box->size());
            }
        return {};
    }
    Rect label() const { return textBox(u"姓名"_s); }
    // Lists the texts in the order the host finds them, and the comparisons below depend on that
    // order as well as on the content.
    std::vector<QString> texts() const {
        std::vector<QString> out;
        for (Element* e : host.findElementsOfType<Text>())
            out.push_back(static_cast<const Text&>(e->widget()).props.data);
        return out;
    }
};

// Follows the label through a whole cycle: at rest, moving, floated, held up by text, and back at
// rest.
TEST(InputDecoration, labelRestsInTheEmptyFieldAndFloatsOnTheClock) {
    Decorated f({.labelText = u"姓名"_s, .hintText = u"请输入"_s});
    const Rect rest = f.label();
    const double floatedLine = 15 * 1.448; // three quarters of the text size
    EXPECT_NEAR(rest.height(), 20 * 1.448, 0.1);
    // 15 * 1.448 = 21.72 for the floating line plus 12 of padding puts the resting label at 33.72.
    EXPECT_NEAR(rest.top, floatedLine + 12, 0.1); // in the field, below the floating line and the padding
    // The hint is not built while the label rests, since both would take the same place.
    EXPECT_EQ(f.texts(), std::vector<QString>{u"姓名"_s});

    f.host.tapKey(kField);
    // Long enough for the label to have left its place and short enough that it has not arrived,
    // so only bounds are checked and no exact position.
    f.host.pump(std::chrono::milliseconds(60));
    const Rect moving = f.label();
    EXPECT_LT(moving.top, rest.top);
    EXPECT_GT(moving.top, 0);
    EXPECT_LT(moving.height(), rest.height());
    f.host.pumpAndSettle();
    const Rect floated = f.label();
    EXPECT_NEAR(floated.top, 0, 0.01);
    EXPECT_NEAR(floated.height(), floatedLine, 0.1);
    EXPECT_EQ(floated.left, rest.left);
    // With the label up the hint appears, and it comes before the label in the tree.
    EXPECT_EQ(f.texts(), (std::vector<QString>{u"请输入"_s, u"姓名"_s}));
    EXPECT_NEAR(f.textBox(u"请输入"_s).top, rest.top, 0.1); // where the label rested

    // Text keeps it up after the focus goes; an empty unfocused field takes it back down.
    f.controller->setText(u"张三"_s);
    // Drops the focus through the editable's state, with no second field to tap.
    for (Element* e : f.host.findElementsOfType<EditableText>())
        static_cast<EditableTextState*>(e->stateBase())->unfocus();
    f.host.pumpAndSettle();
    EXPECT_NEAR(f.label().top, 0, 0.01);
    f.controller->clear();
    f.host.pumpAndSettle();
    // Compared exactly: after the round trip the label must be back at the very rectangle it
    // started from.
    EXPECT_EQ(f.label(), rest);
}

// One decoration and what it should look like. The two line flags are compared with pixels darker
// than 200, and the name appears only in failure messages.
struct PartsCase {
    const char* name;
    InputDecoration decoration;
    bool bottomLine; // a line under the box
    bool sideLine;   // a line on the box's left edge
    int insideGrey;  // the box's ground
    double height;   // the whole field's height
    // Empty by default, for the cases in which no text should be built.
    std::vector<QString> texts{};
};

class DecorationParts : public testing::TestWithParam<PartsCase> {};

TEST_P(DecorationParts, borderFillAndLinesSitInPlace) {
    const auto& c = GetParam();
    Decorated f(c.decoration);
    // Errors that the host has collected while building the field would otherwise surface as
    // puzzling measurements further down.
    EXPECT_TRUE(f.host.errors().empty()) << c.name;
    const Rect r = f.field();
    EXPECT_NEAR(r.height(), c.height, 0.1) << c.name;
    // Helper or error text adds a line under the box, 4 + 12 * 1.448 = 21.376 high, which has to
    // be taken off to find the bottom of the box. A collapsed field shows no such line even when
    // helper text is given.
    const bool below = !c.decoration.isCollapsed && (c.decoration.helperText || c.decoration.errorText);
    const double boxBottom = r.bottom - (below ? 4 + 12 * 1.448 : 0);
    // Half a pixel above the edge falls in the middle of a line one pixel wide.
    EXPECT_EQ(f.grey(r.left + 100, boxBottom - 0.5) < 200, c.bottomLine) << c.name;
    // Ten pixels up keeps clear of the bottom line, so a dark pixel here can only be a side line.
    EXPECT_EQ(f.grey(r.left + 0.5, boxBottom - 10) < 200, c.sideLine) << c.name;
    // Far from both edges and in an empty field, so this pixel is the ground: 255 when bare and
    // 245 when filled, give or take 1.
    EXPECT_NEAR(f.grey(r.left + 200, boxBottom - 6), c.insideGrey, 1) << c.name;
    EXPECT_EQ(f.texts(), c.texts) << c.name;
}

const double kLine = 20 * 1.448;

// Heights add up from the text line: an underlined field is 28.96 + 24 of padding + 1 of line =
// 53.96, an outlined one 28.96 + 32 + 2 = 62.96. The generated names use the index because
// GoogleTest allows no spaces in them, and the readable names here have some.
INSTANTIATE_TEST_SUITE_P(
    Text, DecorationParts,
    testing::Values(
        PartsCase{"underline", {}, true, false, 255, kLine + 24 + 1},
        PartsCase{"outline", {.border = {.kind = InputBorderKind::outline}}, true, true, 255, kLine + 32 + 2},
        PartsCase{"no border", {.border = {.kind = InputBorderKind::none}}, false, false, 255, kLine + 24},
        PartsCase{"filled", {.filled = true}, true, false, 245, kLine + 24 + 1},
        PartsCase{"dense", {.isDense = true}, true, false, 255, kLine + 16 + 1},
        PartsCase{"collapsed", {.helperText = u"帮助"_s, .isCollapsed = true}, false, false, 255, kLine},
        PartsCase{"content padding", {.contentPadding = EdgeInsets::symmetric(0, 2)}, true, false, 255, kLine + 4 + 1},
        PartsCase{"helper and counter",
                  {.helperText = u"必填"_s, .counterText = u"0/10"_s},
                  true,
                  false,
                  255,
                  kLine + 24 + 1 + 4 + 12 * 1.448,
                  {u"必填"_s, u"0/10"_s}},
        PartsCase{"an error replaces the helper",
                  {.helperText = u"必填"_s, .errorText = u"格式错误"_s},
                  true,
                  false,
                  255,
                  kLine + 24 + 1 + 4 + 12 * 1.448,
                  {u"格式错误"_s}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// An error text must both recolour the underline and take a line of its own below it. The two
// prefixes must take room at the start, in front of the editable text.
TEST(InputDecoration, errorColoursTheLineAndPrefixWidgetsPushTheText) {
    Decorated f({.errorText = u"错"_s,
                 .prefixIcon = make<SizedBox>({.key = kPrefix, .width = 30, .height = 10}),
                 .prefix = make<Text>({.data = u"¥"_s})});
    const Rect r = f.field();
    // Skips the error line under the box, a gap of 4 plus one line of 12 point text, to reach the
    // underline.
    const double boxBottom = r.bottom - 4 - 12 * 1.448;
    EXPECT_EQ(f.host.pixel(r.left + 100, boxBottom - 0.5), Color(0xFFD32F2F).toQColor());
    EXPECT_EQ(f.host.globalRect(kPrefix).left, 0);
    auto* editable = f.host.findElementsOfType<EditableText>().at(0)->findRenderObject();
    // The icon alone takes 30. The text has to start more than 5 beyond that, which leaves room
    // for the prefix widget too.
    EXPECT_GT(static_cast<RenderBox*>(editable)->localToGlobal({}).dx, 30 + 5);
}

} // namespace

namespace {

// The limit counts characters as a reader sees them, not UTF-16 units. The emoji takes two units,
// so the accepted text is four units long but counts as 3, and the fourth key is refused.
TEST(InputDecoration, maxLengthLimitsAndCountsWithAffixTexts) {
    OffscreenHost host({300, 200});
    TextInput& input = host.services().textInput();
    auto controller = std::make_shared<TextEditingController>();
    host.setRoot(make<Align>(
        {.alignment = Alignment::topLeft(),
         .child = make<SizedBox>(
             {.width = 240,
              .child = make<TextField>({.controller = controller,
                                        .decoration = {.prefixText = u"¥"_s, .suffixText = u"元"_s},
                                        .editable = {.autofocus = true, .keyboardType = TextInputType::number()},
                                        .maxLength = 3})})}));
    // Key code 0 with a text stands for plain typing. Autofocus lets these keys reach the field
    // without a tap first.
    for (const QString& s : {u"1"_s, u"\U0001F600"_s, u"3"_s, u"4"_s})
        host.sendKey(0, s);
    EXPECT_EQ(controller->text(), u"1\U0001F6003"_s);
    std::vector<QString> texts;
    for (Element* e : host.findElementsOfType<Text>())
        texts.push_back(static_cast<const Text&>(e->widget()).props.data);
    EXPECT_EQ(texts, (std::vector<QString>{u"¥"_s, u"元"_s, u""_s, u"3/3"_s}));
    // Asks for the hints the way a platform input method would, to see that the number keyboard
    // type comes through as a Qt hint.
    const auto hints = Qt::InputMethodHints(input.inputMethodQuery(Qt::ImHints).toInt());
    EXPECT_TRUE(hints.testFlag(Qt::ImhFormattedNumbersOnly));
}

} // namespace

namespace {

const KeyRef kIcon = valueKey(u"icon"_s);

// The editable text's box in view coordinates, for a field built in a 240 by 150 box.
Rect editableIn(TextField::Props props) {
    // The host lives only for this call, so the rectangle is returned by value and each
    // measurement starts from a new tree.
    OffscreenHost host({300, 200});
    host.setRoot(make<Align>(
        {.alignment = Alignment::topLeft(),
         .child = make<SizedBox>({.width = 240, .height = 150, .child = make<TextField>(std::move(props))})}));
    auto* box = static_cast<RenderBox*>(host.findElementsOfType<EditableText>().at(0)->findRenderObject());
    return Rect::fromOffsetSize(box->localToGlobal({}), box->size());
}

TEST(InputDecoration, iconExpandsAndVerticalAlignmentPlaceTheText) {
    const TextStyle style{.fontSize = 20};
    const Rect withIcon = editableIn({.decoration = {.icon = make<SizedBox>({.key = kIcon, .width = 24, .height = 24})},
                                      .editable = {.style = style}});
    // The icon outside the field takes its 24 plus a gap of 16, so the text starts at 40.
    EXPECT_EQ(withIcon.left, 24 + 16);
    // An empty maxLines removes the line limit so that the text can fill the height it is given:
    // 150 - 24 - 1 = 125.
    const Rect expanded = editableIn({.editable = {.style = style, .maxLines = {}, .expands = true}});
    EXPECT_NEAR(expanded.height(), 150 - 24 - 1, 0.01); // all but the padding and the underline
    // Taller than a text line of 28.96, so the row has spare height and the vertical alignment has
    // a visible effect.
    const WidgetRef tall = make<SizedBox>({.width = 10, .height = 60});
    const Rect top = editableIn({.decoration = {.prefixIcon = tall},
                                 .editable = {.style = style},
                                 .textAlignVertical = TextAlignVertical::top()});
    const Rect centred = editableIn({.decoration = {.prefixIcon = tall}, .editable = {.style = style}});
    EXPECT_EQ(top.top, 12);
    // Without an alignment set the text is centred on the prefix: (60 - 28.96) / 2 = 15.52 below
    // the padding of 12, so at 27.52. Aligned to the top it stays at 12.
    EXPECT_NEAR(centred.top, 12 + (60 - 20 * 1.448) / 2, 0.1);
}

} // namespace

namespace {

// A disabled field must stay out of the input path altogether: the tap attaches no client and the
// key that follows leaves the text as it was.
TEST(InputDecoration, aDisabledFieldTakesNoTapAndDims) {
    OffscreenHost host({300, 200});
    TextInput& input = host.services().textInput();
    auto controller = std::make_shared<TextEditingController>(u"甲"_s);
    host.setRoot(make<ColoredBox>(
        {.color = Colors::white,
         .child = make<Align>(
             {.alignment = Alignment::topLeft(),
              .child = make<SizedBox>({.width = 240,
                                       .child = make<TextField>({.key = kField,
                                                                 .controller = controller,
                                                                 .editable = {.style = TextStyle{.fontSize = 20}},
                                                                 .enabled = false})})})}));
    host.tapKey(kField);
    EXPECT_EQ(input.client(), nullptr);
    host.sendKey(0, u"乙"_s);
    EXPECT_EQ(controller->text(), u"甲"_s);
    const Rect r = host.globalRect(kField);
    EXPECT_GT(qGray(host.pixel(r.left + 100, r.bottom - 0.5).rgb()), 200); // the faint disabled line
}

// Covers the way of losing input that does not go through a focus manager. The field itself has to
// detach when it is rebuilt as disabled.
TEST(InputDecoration, aFieldDisabledWhileFocusedInAViewWithoutFocusManagerGivesUpTheInput) {
    OffscreenHost host({300, 200});
    TextInput& input = host.services().textInput();
    auto controller = std::make_shared<TextEditingController>(u"甲"_s);
    // Straight into the binding: no focus manager above the field, so focus is the view's text input alone.
    const auto show = [&](bool enabled) {
        host.binding().setRootWidget(make<Align>(
            {.alignment = Alignment::topLeft(),
             .child = make<SizedBox>({.width = 240,
                                      .child = make<TextField>({.key = kField,
                                                                .controller = controller,
                                                                .editable = {.style = TextStyle{.fontSize = 20}},
                                                                .enabled = enabled})})}));
        // Builds and lays out the new tree before the tap needs the field's position, and before
        // the client is looked at.
        host.pump();
    };
    show(true);
    host.tapKey(kField);
    // Without a client attached at this point, the null check after disabling would prove nothing.
    ASSERT_NE(input.client(), nullptr);
    show(false);
    EXPECT_EQ(input.client(), nullptr);
    host.sendKey(0, u"乙"_s);
    EXPECT_EQ(controller->text(), u"甲"_s);
}

TEST(InputDecoration, tabPassesOverADisabledField) {
    OffscreenHost host({300, 300});
    FocusManager& focus = host.services().focusManager();
    // The nodes belong to the test, so they stay the same across rebuilds and can be compared with
    // the primary focus.
    const std::vector<std::shared_ptr<FocusNode>> nodes{std::make_shared<FocusNode>(), std::make_shared<FocusNode>(),
                                                        std::make_shared<FocusNode>()};
    // Three fields; the middle one asks for the focus at once and may be disabled.
    const auto show = [&](bool middleEnabled) {
        WidgetList fields;
        for (int i = 0; i < 3; ++i)
            fields.push_back(make<SizedBox>(
                {.width = 240,
                 .child = make<TextField>({.editable = {.focusNode = nodes[size_t(i)], .autofocus = i == 1},
                                           .enabled = i != 1 || middleEnabled})}));
        host.setRoot(make<Column>({.children = std::move(fields)}));
    };
    // Index of the field with the primary focus, or -1 when none of the three has it.
    const auto focused = [&]() -> int {
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].get() == focus.primaryFocus()) return int(i);
        return -1;
    };
    show(false);
    EXPECT_EQ(focused(), -1); // a disabled field does not take the focus it asks for
    // Starting from no focus, Tab goes to 0, skips the disabled 1 to reach 2, and wraps round to
    // 0. Shift+Tab then wraps backwards to 2, so the middle field is passed over in both
    // directions.
    const struct {
        int key;
        int modifiers;
        int expected;
    } steps[] = {{Qt::Key_Tab, 0, 0}, {Qt::Key_Tab, 0, 2}, {Qt::Key_Tab, 0, 0}, {Qt::Key_Tab, Qt::ShiftModifier, 2}};
    for (const auto& step : steps) {
        host.sendKey(step.key, {}, step.modifiers);
        EXPECT_EQ(focused(), step.expected);
    }
    show(true);
    // Focus was on 2, so one step back gives 1. Had the middle field grabbed the focus on being
    // enabled, this step would have gone on to 0.
    host.sendKey(Qt::Key_Tab, {}, Qt::ShiftModifier);
    EXPECT_EQ(focused(), 1);
    // Disabled while it has the focus, the field gives it up.
    show(false);
    // The focus is dropped and not handed to a neighbour.
    EXPECT_EQ(focused(), -1);
    EXPECT_FALSE(nodes[1]->hasFocus());
}

// Four lines in a field that shows two. Autofocus puts the caret at the end, so the view scrolls
// down by the two lines that do not fit, 2 * 28.96 = 57.92.
TEST(EditableTextScroll, severalLinesScrollDownToTheCaret) {
    OffscreenHost host({300, 200});
    auto controller = std::make_shared<TextEditingController>(u"一\n二\n三\n四"_s);
    host.setRoot(make<Align>({.alignment = Alignment::topLeft(),
                              .child = make<SizedBox>({.width = 200,
                                                       .child = make<EditableText>({.key = kField,
                                                                                    .controller = controller,
                                                                                    .style = TextStyle{.fontSize = 20},
                                                                                    .autofocus = true,
                                                                                    .maxLines = 2})})}));
    auto* state = host.findState<EditableTextState>(kField);
    const double line = 20 * 1.448;
    EXPECT_NEAR(state->renderEditable()->size().height, 2 * line, 0.1);
    EXPECT_NEAR(state->renderEditable()->scrollOffset().dy, 2 * line, 0.1); // the caret at the end
    // Ctrl+Home moves the caret to the start of the text, and the view must follow it back to the
    // top.
    host.sendKey(Qt::Key_Home, {}, Qt::ControlModifier);
    EXPECT_EQ(state->renderEditable()->scrollOffset().dy, 0);
}

} // namespace

// Two labelled fields one above the other: a click anywhere in a field focuses that field, whichever had the focus.
TEST(InputDecoration, aClickFocusesTheFieldUnderItWhicheverHadTheFocus) {
    OffscreenHost host({300, 300});
    FocusManager& focus = host.services().focusManager();
    const std::vector<std::shared_ptr<FocusNode>> nodes{std::make_shared<FocusNode>(), std::make_shared<FocusNode>()};
    // Both fields carry the same label, so the keys are what tells them apart.
    const std::vector<KeyRef> keys{valueKey(u"first"_s), valueKey(u"second"_s)};
    WidgetList fields;
    for (size_t i = 0; i < 2; ++i)
        fields.push_back(make<SizedBox>(
            {.width = 240,
             .child = make<TextField>(
                 {.key = keys[i], .decoration = {.labelText = u"账号"_s}, .editable = {.focusNode = nodes[i]}})}));
    host.setRoot(make<Align>({.alignment = Alignment::topLeft(), .child = make<Column>({.children = fields})}));
    host.pumpAndSettle();
    // Settles after each click because a change of focus sets the labels moving, and the next
    // position must be read from a layout at rest.
    const auto click = [&](Offset at) {
        host.pointerDown(at, 1, PointerDeviceKind::mouse);
        host.pointerUp(1);
        host.pumpAndSettle();
    };
    const auto focused = [&]() -> int {
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].get() == focus.primaryFocus()) return int(i);
        return -1;
    };
    // Twelve combinations: two starting fields, two targets, and a point near the top, in the
    // middle and near the bottom of the target. Clicking the field that already has the focus is
    // among them and must keep it there.
    for (int from = 0; from < 2; ++from)
        for (int to = 0; to < 2; ++to)
            for (const double fraction : {0.1, 0.5, 0.9}) {
                click(host.globalRect(keys[size_t(from)]).center());
                // Makes sure of the starting point. If the first click had missed, the result of
                // the second would say nothing about the move from one field to the other.
                ASSERT_EQ(focused(), from);
                // Read after the first click has settled, so the second click aims at the field as
                // it lies now.
                const Rect r = host.globalRect(keys[size_t(to)]);
                click({r.center().dx, r.top + r.height() * fraction});
                EXPECT_EQ(focused(), to) << "from " << from << " to " << to << " at " << fraction;
            }
}
