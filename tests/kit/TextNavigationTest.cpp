/*
 * Tests caret movement, selection boxes and shadows on text that is already laid out. The key
 * tests feed events to TextEditingRules, which reads the lines from a TextPainter and keeps the
 * wanted column in a variable owned by the caller. The painter must therefore be laid out before
 * the first key, and the column must live on from key to key. The later tests ask the painter
 * directly about carets, line bounds and mixed directions, or count the pixels of a painted
 * shadow.
 */
#include "KitPrinters.h"
#include "kit/host/OffscreenHost.h"
#include "kit/text/TextEditing.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Text.h"

#include "support/NamedCase.h"
#include <gtest/gtest.h>

using namespace kit;
using namespace Qt::Literals::StringLiterals;

namespace {

using testing_support::PrintTo;

// Ideographs are one em wide, so 10 px ideographs in 45 px wrap four to a line.
const QString kWrapped = u"一二三四五六七八九十"_s; // lines [0,4) [4,8) [8,10)
// The line break at offset 2 belongs to the first line, so the second starts at 3.
const QString kBroken = u"一二\n三四五六七"_s;      // lines [0,3) [3,7) [7,8)

// Keys pressed in turn from a start selection, and the selection they must lead to. Selections are
// written as base and extent; equal numbers mean a caret.
struct MoveCase {
    const char* name;
    QString text;
    TextSelection start;
    std::vector<std::pair<int, int>> keys; // key, modifiers
    TextSelection expected;
    // Tells which line a caret at a wrap belongs to: in kWrapped, offset 8 is upstream at the end
    // of the second line and downstream at the start of the third.
    TextAffinity affinity = TextAffinity::downstream;
};

class VisualLines : public testing::TestWithParam<MoveCase> {};

TEST_P(VisualLines, movesFollowTheLaidOutLines) {
    const auto& c = GetParam();
    TextPainter p({.text = TextSpan{.text = c.text, .style = TextStyle{.fontSize = 10}}});
    p.layout(0, 45);
    // The column that vertical moves aim for, empty until one has been made. The rules hold
    // pointers to it and to the painter, so both must outlive them.
    std::optional<double> x;
    TextEditingRules rules{.multiline = true, .layout = &p, .verticalX = &x};
    TextEditingValue v{c.text, c.start, TextRange::empty()};
    for (auto [k, mods] : c.keys)
        rules.handleKey(v, KeyEvent{.key = k, .modifiers = mods});
    EXPECT_EQ(v.selection, c.expected) << c.name << " got " << v.selection.baseOffset << ","
                                       << v.selection.extentOffset;
    EXPECT_EQ(v.selection.affinity, c.affinity) << c.name;
}

constexpr int kShift = Qt::ShiftModifier;

// Down twice from 3 goes to 7 and then to 10, the end of the short third line; the column is still
// 30 px, so Up returns to 7. With Left in between, the caret moves to 9 and the column is dropped,
// so Up aims for 10 px and reaches 5. End from 5 gives 8 upstream at 40 px, and Up from there
// finds the end of the first line, 4 upstream.
INSTANTIATE_TEST_SUITE_P(
    Text, VisualLines,
    testing::Values(
        MoveCase{"down keeps the column", kWrapped, {1, 1}, {{Qt::Key_Down, 0}, {Qt::Key_Down, 0}}, {9, 9}},
        MoveCase{"down past the last line goes to the end", kWrapped, {9, 9}, {{Qt::Key_Down, 0}}, {10, 10}},
        MoveCase{"up past the first line goes to the start", kWrapped, {2, 2}, {{Qt::Key_Up, 0}}, {0, 0}},
        MoveCase{"a short line does not lose the column",
                 kWrapped,
                 {3, 3},
                 {{Qt::Key_Down, 0}, {Qt::Key_Down, 0}, {Qt::Key_Up, 0}},
                 {7, 7}},
        MoveCase{"another key forgets the column",
                 kWrapped,
                 {3, 3},
                 {{Qt::Key_Down, 0}, {Qt::Key_Down, 0}, {Qt::Key_Left, 0}, {Qt::Key_Up, 0}},
                 {5, 5}},
        MoveCase{"shift down extends", kWrapped, {1, 1}, {{Qt::Key_Down, kShift}}, {1, 5}},
        MoveCase{"home goes to the wrapped line's start", kWrapped, {6, 6}, {{Qt::Key_Home, 0}}, {4, 4}},
        MoveCase{"end stays on the wrapped line", kWrapped, {5, 5}, {{Qt::Key_End, 0}}, {8, 8}, TextAffinity::upstream},
        MoveCase{"end stops before a line break", kBroken, {0, 0}, {{Qt::Key_End, 0}}, {2, 2}, TextAffinity::upstream},
        MoveCase{"up from the end of a wrapped line",
                 kWrapped,
                 {5, 5},
                 {{Qt::Key_End, 0}, {Qt::Key_Up, 0}},
                 {4, 4},
                 TextAffinity::upstream},
        MoveCase{"down across a line break", kBroken, {2, 2}, {{Qt::Key_Down, 0}}, {5, 5}},
        MoveCase{"shift home selects back to the line start", kBroken, {5, 5}, {{Qt::Key_Home, kShift}}, {5, 3}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(TextMeasure, upstreamCaretSitsAtTheEndOfItsLine) {
    TextPainter p({.text = TextSpan{.text = kWrapped, .style = TextStyle{.fontSize = 10}}});
    p.layout(0, 45);
    // The same offset has two places on screen: upstream it is 40 px into the line that holds
    // offset 4, downstream at the left of the next. The line bounds must follow the same choice,
    // or Home and End would act on the wrong line.
    EXPECT_NEAR(p.getOffsetForCaret({8, TextAffinity::upstream}).dx, 40, 0.1);
    EXPECT_EQ(p.getOffsetForCaret({8, TextAffinity::upstream}).dy, p.getOffsetForCaret({4}).dy);
    EXPECT_NEAR(p.getOffsetForCaret({8}).dx, 0, 0.1);
    EXPECT_EQ(p.getLineBoundary({8, TextAffinity::upstream}), std::pair(4, 8));
    EXPECT_EQ(p.getLineBoundary({8}), std::pair(8, 10));
}

TEST(TextMeasure, rangeBoxesFollowMixedDirections) {
    // "ab אבג cd": the Hebrew run shows reversed, so a range over "b אב" is two pieces on screen.
    const QString text = u"ab \u05D0\u05D1\u05D2 cd"_s;
    TextPainter p({.text = TextSpan{.text = text, .style = TextStyle{.fontSize = 20}}});
    p.layout();
    // Offsets 1 to 5 hold the b, the space and the first two Hebrew letters. Those two stand at
    // the right of the reversed run, so the third letter separates them from the b.
    const auto boxes = p.getBoxesForRange(1, 5);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_LT(boxes[0].rect.right, boxes[1].rect.left); // the unselected ג lies between them
    EXPECT_EQ(boxes[1].direction, TextDirection::rtl);
    // The pieces together must be as wide as the four characters measured singly, which shows that
    // nothing is counted twice or left out.
    double selected = 0;
    for (const auto& b : boxes)
        selected += b.rect.width();
    double each = 0;
    for (int i = 1; i < 5; ++i)
        for (const auto& b : p.getBoxesForRange(i, i + 1))
            each += b.rect.width();
    EXPECT_NEAR(selected, each, 0.1);
    // Plain left-to-right text stays one box a line.
    EXPECT_EQ(p.getBoxesForRange(6, 9).size(), 1u);
}

// Pixels darker than the white ground, and the darkest of them.
std::pair<int, int> shadowInk(std::optional<double> blur) {
    OffscreenHost host({120, 80});
    // The shadow has no offset and the text itself is transparent, so all ink found comes from the
    // shadow. No blur is the same as a radius of 0.
    const std::vector<Shadow> shadows{Shadow{.color = Colors::black, .offset = {0, 0}, .blurRadius = blur.value_or(0)}};
    host.setRoot(make<ColoredBox>(
        {.color = Colors::white,
         .child = make<Center>(
             {.child = make<Text>(
                  {.data = u"一"_s,
                   .style = TextStyle{.color = Colors::transparent, .fontSize = 40, .shadows = shadows}})})}));
    const QImage img = host.image();
    int ink = 0, darkest = 255;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const int g = qGray(img.pixel(x, y));
            // The limit just below white ignores the faintest traces at the edge of a blur.
            if (g < 250) ++ink;
            darkest = std::min(darkest, g);
        }
    return {ink, darkest};
}

TEST(TextView, blurredShadowSpreadsAndFades) {
    const auto [sharpInk, sharpDarkest] = shadowInk(std::nullopt);
    const auto [softInk, softDarkest] = shadowInk(6);
    // Ensures that the sharp shadow was painted at all; with no ink there, the comparison of
    // spread would prove little.
    EXPECT_GT(sharpInk, 20);
    EXPECT_GT(softInk, sharpInk * 2);
    EXPECT_GT(softDarkest, sharpDarkest + 40);
}

} // namespace
