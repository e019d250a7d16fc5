/*
 * Checks text editing by running short scripts of keys, typed text and input method events against
 * a value, then comparing the text, selection and composing range that result. Two parameterized
 * tables share the same script runner: one uses plain rules, the other gives the rules one
 * formatter per row. The remaining tests call the rules or the controller directly, for the
 * clipboard, read-only fields and the notices a controller sends to its listeners. The controller
 * is also compared with a plain string that gets the same edits. Offsets count UTF-16 units, so an
 * emoji here takes two.
 */
#include "kit/text/TextEditing.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include "support/NamedCase.h"
#include <gtest/gtest.h>

using namespace kit;
using namespace Qt::Literals::StringLiterals;

namespace {

using testing_support::PrintTo;

// One step of an editing script: a key (with modifiers) or typed text, or an input method event.
struct Step {
    // Zero marks a step that is not a key; run() then passes its text to insertText instead of
    // handleKey.
    int key = 0;
    int modifiers = 0;
    QString text{};
    // run() looks at this flag first, so a step that sets it goes to applyInputMethod whatever key
    // and text hold.
    bool ime = false;
    QString commit{};
    QString preedit{};
};

// Leaves the text empty, so the rules see a bare key event with no character to insert.
Step key(int k, int mods = 0) {
    return {.key = k, .modifiers = mods};
}
// A key that also gives text, as Windows reports AltGr+Q (Ctrl+Alt) for "@".
Step keyText(int k, int mods, const QString& s) {
    return {.key = k, .modifiers = mods, .text = s};
}
// Leaves key at 0, which is what routes the text to insertText. The paste rows in the tables use
// this too, so they test how inserted text is treated, not the clipboard.
Step type(const QString& s) {
    return {.text = s};
}
// An empty commit with a pre-edit starts or updates a composition; a commit with an empty pre-edit
// ends it.
Step ime(const QString& commit, const QString& preedit) {
    return {.ime = true, .commit = commit, .preedit = preedit};
}

// Rows fill these fields by position. A row that sets multiline must therefore spell out composing
// first, and a row that sets obscure must spell out both composing and multiline.
struct EditCase {
    const char* name;
    QString start;
    TextSelection selection;
    std::vector<Step> steps;
    QString text;
    TextSelection expected;
    // The range expected after the last step. The default fits rows that end with no composition
    // under way.
    TextRange composing = TextRange::empty();
    bool multiline = false;
    bool obscure = false;
};

// Changes v in place, so each step starts from the text, caret and composing range the step before
// it left. The results of the calls are dropped; callers judge only the final value.
void run(TextEditingRules& rules, TextEditingValue& v, const std::vector<Step>& steps) {
    for (const auto& s : steps) {
        // The order of the tests matters: an input method step also has key 0 and would otherwise
        // be inserted as empty text.
        if (s.ime)
            rules.applyInputMethod(v, s.commit, s.preedit);
        else if (s.key == 0)
            rules.insertText(v, s.text);
        else
            rules.handleKey(v, KeyEvent{.key = s.key, .modifiers = s.modifiers, .text = s.text});
    }
}

class Editing : public testing::TestWithParam<EditCase> {};

// Compares all three parts of the value, so a step that gives the right text but leaves a stale
// composing range still fails.
TEST_P(Editing, keysAndPreeditGiveTextAndSelection) {
    const auto& c = GetParam();
    TextEditingRules rules{.multiline = c.multiline, .obscureText = c.obscure};
    TextEditingValue v{c.start, c.selection, TextRange::empty()};
    run(rules, v, c.steps);
    EXPECT_EQ(v.text, c.text) << c.name;
    // The offsets are written out by hand because they tell a reversed selection from a forward
    // one, base being the fixed end and extent the moving end.
    EXPECT_EQ(v.selection, c.expected) << c.name << " got " << v.selection.baseOffset << ","
                                       << v.selection.extentOffset;
    EXPECT_EQ(v.composing, c.composing) << c.name;
}

// Four units long: a is at 0, the pair fills 1 and 2, and b is at 3. Offset 2 is thus inside the
// pair, and a step right from 1 must land on 3.
const QString kEmoji = u"a\U0001F600b"_s; // a, a surrogate pair, b

// Word moves stop at different edges by direction: in "one two three", two steps right from 0
// reach 7, the end of "two", while one step left from 13 reaches 8, the start of "three". Hidden
// text has no inner stops, so the same keys run to its ends. In the paste rows "\r\n" counts as
// one break, which is why six units become five. The tests are named by index because the row
// names contain spaces, which gtest does not accept in test names; the row name appears in the
// failure message instead.
INSTANTIATE_TEST_SUITE_P(
    Text, Editing,
    testing::Values(
        EditCase{"typing inserts at the caret", u"ac"_s, {1, 1}, {type(u"b"_s)}, u"abc"_s, {2, 2}},
        EditCase{"typing replaces the selection", u"abcd"_s, {1, 3}, {type(u"中"_s)}, u"a中d"_s, {2, 2}},
        EditCase{"arrows step over a surrogate pair", kEmoji, {1, 1}, {key(Qt::Key_Right)}, kEmoji, {3, 3}},
        EditCase{"backspace removes the whole pair", kEmoji, {3, 3}, {key(Qt::Key_Backspace)}, u"ab"_s, {1, 1}},
        EditCase{"delete removes the whole pair", kEmoji, {1, 1}, {key(Qt::Key_Delete)}, u"ab"_s, {1, 1}},
        EditCase{"a caret inside a pair snaps out", kEmoji, {2, 2}, {type(u"x"_s)}, u"ax\U0001F600b"_s, {2, 2}},
        EditCase{"shift arrows extend",
                 u"abc"_s,
                 {0, 0},
                 {key(Qt::Key_Right, Qt::ShiftModifier), key(Qt::Key_Right, Qt::ShiftModifier)},
                 u"abc"_s,
                 {0, 2}},
        EditCase{
            "an arrow collapses a selection to its edge", u"abcd"_s, {1, 3}, {key(Qt::Key_Left)}, u"abcd"_s, {1, 1}},
        EditCase{
            "home and end", u"abc"_s, {1, 1}, {key(Qt::Key_End), type(u"!"_s), key(Qt::Key_Home)}, u"abc!"_s, {0, 0}},
        EditCase{
            "shift end selects to the end", u"abc"_s, {1, 1}, {key(Qt::Key_End, Qt::ShiftModifier)}, u"abc"_s, {1, 3}},
        EditCase{"word moves",
                 u"one two three"_s,
                 {0, 0},
                 {key(Qt::Key_Right, Qt::ControlModifier), key(Qt::Key_Right, Qt::ControlModifier)},
                 u"one two three"_s,
                 {7, 7}},
        EditCase{"word back",
                 u"one two three"_s,
                 {13, 13},
                 {key(Qt::Key_Left, Qt::ControlModifier)},
                 u"one two three"_s,
                 {8, 8}},
        EditCase{"word delete", u"one two"_s, {7, 7}, {key(Qt::Key_Backspace, Qt::ControlModifier)}, u"one "_s, {4, 4}},
        EditCase{"select all then type",
                 u"abc"_s,
                 {1, 1},
                 {key(Qt::Key_A, Qt::ControlModifier), type(u"z"_s)},
                 u"z"_s,
                 {1, 1}},
        EditCase{"enter adds a line when multiline",
                 u"ab"_s,
                 {1, 1},
                 {key(Qt::Key_Return)},
                 u"a\nb"_s,
                 {2, 2},
                 TextRange::empty(),
                 true},
        EditCase{"enter does not edit a single line", u"ab"_s, {1, 1}, {key(Qt::Key_Return)}, u"ab"_s, {1, 1}},
        EditCase{"home on a line of many",
                 u"ab\ncd"_s,
                 {4, 4},
                 {key(Qt::Key_Home)},
                 u"ab\ncd"_s,
                 {3, 3},
                 TextRange::empty(),
                 true},
        EditCase{"pre-edit shows as composing", u"我"_s, {1, 1}, {ime(u""_s, u"ni"_s)}, u"我ni"_s, {3, 3}, {1, 3}},
        EditCase{"pre-edit grows in place",
                 u"我"_s,
                 {1, 1},
                 {ime(u""_s, u"n"_s), ime(u""_s, u"ni h"_s)},
                 u"我ni h"_s,
                 {5, 5},
                 {1, 5}},
        EditCase{"commit replaces the pre-edit",
                 u"我"_s,
                 {1, 1},
                 {ime(u""_s, u"nihao"_s), ime(u"你好"_s, u""_s)},
                 u"我你好"_s,
                 {3, 3}},
        EditCase{
            "pre-edit over a selection replaces it", u"abc"_s, {0, 3}, {ime(u""_s, u"x"_s)}, u"x"_s, {1, 1}, {0, 1}},
        EditCase{"hidden text moves by word to its ends",
                 u"ab cd"_s,
                 {5, 5},
                 {key(Qt::Key_Left, Qt::ControlModifier)},
                 u"ab cd"_s,
                 {0, 0},
                 TextRange::empty(),
                 false,
                 true},
        EditCase{"hidden text deletes by word to its start",
                 u"ab cd"_s,
                 {5, 5},
                 {key(Qt::Key_Backspace, Qt::ControlModifier)},
                 u""_s,
                 {0, 0},
                 TextRange::empty(),
                 false,
                 true},
        EditCase{"altgr types its character",
                 u"a"_s,
                 {1, 1},
                 {keyText(Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier, u"@"_s)},
                 u"a@"_s,
                 {2, 2}},
        EditCase{"pasted line ends become line breaks",
                 u""_s,
                 {0, 0},
                 {type(u"a\r\nb\rc"_s)},
                 u"a\nb\nc"_s,
                 {5, 5},
                 TextRange::empty(),
                 true},
        EditCase{
            "pasted line ends become spaces in one line", u""_s, {0, 0}, {type(u"a\r\nb\rc"_s)}, u"a b c"_s, {5, 5}},
        EditCase{"backspace during composition keeps pairs",
                 u"\U0001F600"_s,
                 {2, 2},
                 {ime(u""_s, u"a"_s), ime(u"b"_s, u""_s), key(Qt::Key_Backspace), key(Qt::Key_Backspace)},
                 u""_s,
                 {0, 0}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Like EditCase, filled by position: a row that gives a start selection must first state its
// composing range.
struct FormatCase {
    const char* name;
    // A function rather than a ready formatter, so each test builds its own when it runs instead
    // of when the table is registered.
    std::function<TextInputFormatter()> formatter;
    QString start;
    std::vector<Step> steps;
    QString text;
    TextRange composing = TextRange::empty();
    std::optional<TextSelection> selection{}; // the caret at the end when unset
    // When unset, the test checks only that the selection does not run past the end of the text.
    std::optional<TextSelection> expected{};
};

class Formatting : public testing::TestWithParam<FormatCase> {};

// The formatter sees the outcome of every step in the script, not just the last, so a row can
// follow a composition through to its commit.
TEST_P(Formatting, formattersShapeTheValue) {
    const auto& c = GetParam();
    TextEditingRules rules{.formatters = {c.formatter()}};
    // The default caret uses the size in units, so it lies after the last character even when that
    // is a surrogate pair.
    TextEditingValue v{c.start, c.selection.value_or(TextSelection::collapsed(int(c.start.size()))),
                       TextRange::empty()};
    run(rules, v, c.steps);
    EXPECT_EQ(v.text, c.text) << c.name;
    EXPECT_EQ(v.composing, c.composing) << c.name;
    if (c.expected)
        EXPECT_EQ(v.selection, *c.expected)
            << c.name << " got " << v.selection.baseOffset << "," << v.selection.extentOffset;
    // Holds for rows without an expected selection too. A formatter that shortens the text has to
    // pull the caret back with it: pasting "bcdef" after "a" would put the caret at 6, but the
    // limit of 3 leaves only "abc".
    EXPECT_LE(v.selection.end(), v.text.size()) << c.name;
}

// The limit counts characters, not units: "a" and one emoji fit a limit of 2 though they take
// three units. Cuts fall on the end of the new text. With a limit of 4, "XYZ" typed between "a"
// and "b" would give five characters, so Z is dropped, b stays, and the caret lands at 3, after Y.
// Without an enforcement argument, composing text may exceed the limit and is cut on commit:
// "anihao" stands while composing, then "你好" is cut to "你".
INSTANTIATE_TEST_SUITE_P(
    Text, Formatting,
    testing::Values(
        FormatCase{
            "length limit stops typing", [] { return lengthLimitingFormatter(3); }, u"abc"_s, {type(u"d"_s)}, u"abc"_s},
        FormatCase{"length limit cuts a paste",
                   [] { return lengthLimitingFormatter(3); },
                   u"a"_s,
                   {type(u"bcdef"_s)},
                   u"abc"_s},
        FormatCase{"length limit counts a pair as one",
                   [] { return lengthLimitingFormatter(2); },
                   u"a"_s,
                   {type(u"\U0001F600"_s)},
                   u"a\U0001F600"_s},
        FormatCase{"length limit never cuts a pair",
                   [] { return lengthLimitingFormatter(2); },
                   u"a"_s,
                   {type(u"\U0001F600\U0001F600"_s)},
                   u"a\U0001F600"_s},
        FormatCase{"composition may pass the limit",
                   [] { return lengthLimitingFormatter(2); },
                   u"a"_s,
                   {ime(u""_s, u"nihao"_s)},
                   u"anihao"_s,
                   {1, 6}},
        FormatCase{"the commit is limited",
                   [] { return lengthLimitingFormatter(2); },
                   u"a"_s,
                   {ime(u""_s, u"nihao"_s), ime(u"你好"_s, u""_s)},
                   u"a你"_s},
        // What lies after the caret was typed before: only the new text is cut.
        FormatCase{"length limit keeps the text after a paste in the middle",
                   [] { return lengthLimitingFormatter(4); },
                   u"ab"_s,
                   {type(u"XYZ"_s)},
                   u"aXYb"_s,
                   TextRange::empty(),
                   TextSelection::collapsed(1),
                   TextSelection::collapsed(3)},
        FormatCase{"length limit trims typing over a selection",
                   [] { return lengthLimitingFormatter(3); },
                   u"abc"_s,
                   {type(u"XY"_s)},
                   u"aXc"_s,
                   TextRange::empty(),
                   TextSelection{1, 2},
                   TextSelection::collapsed(2)},
        FormatCase{"a commit in the middle keeps the text after it",
                   [] { return lengthLimitingFormatter(3); },
                   u"ab"_s,
                   {ime(u""_s, u"nihao"_s), ime(u"你好"_s, u""_s)},
                   u"a你b"_s,
                   TextRange::empty(),
                   TextSelection::collapsed(1),
                   TextSelection::collapsed(2)},
        FormatCase{"a strict limit cuts composing text in the middle",
                   [] { return lengthLimitingFormatter(3, MaxLengthEnforcement::enforced); },
                   u"ab"_s,
                   {ime(u""_s, u"ni"_s)},
                   u"anb"_s,
                   {1, 2},
                   TextSelection::collapsed(1),
                   TextSelection::collapsed(2)},
        FormatCase{"a pasted pair that does not fit is left out whole",
                   [] { return lengthLimitingFormatter(3); },
                   u"ab"_s,
                   {type(u"x\U0001F600"_s)},
                   u"axb"_s,
                   TextRange::empty(),
                   TextSelection::collapsed(1),
                   TextSelection::collapsed(2)},
        FormatCase{"digits only", [] { return digitsOnlyFormatter(); }, u"1"_s, {type(u"2a3 "_s)}, u"123"_s},
        FormatCase{"deny pattern with replacement",
                   [] { return filteringFormatter(QRegularExpression(u"\\s"_s), false, u"_"_s); },
                   u""_s,
                   {type(u"a b"_s)},
                   u"a_b"_s},
        FormatCase{"allow pattern keeps CJK",
                   [] { return filteringFormatter(QRegularExpression(u"[\\x{4e00}-\\x{9fff}]+"_s), true); },
                   u""_s,
                   {type(u"中a文"_s)},
                   u"中文"_s}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The clipboard is shared by the whole process, so the steps here depend on their order: each
// check reads what the latest copy or cut left there.
TEST(Editing, clipboardCopyCutPasteAndObscuredText) {
    TextEditingRules rules;
    TextEditingValue v{u"hello"_s, {0, 4}, {}};
    // A known text that differs from "hell", so the check after the cut cannot pass on leftover
    // content.
    QGuiApplication::clipboard()->setText(u"-"_s);
    rules.handleKey(v, KeyEvent{.key = Qt::Key_X, .modifiers = Qt::ControlModifier});
    EXPECT_EQ(v.text, u"o"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"hell"_s);
    // The cut left the caret at 0, where the selection began, so the paste lands before "o" and
    // restores the word.
    rules.handleKey(v, KeyEvent{.key = Qt::Key_V, .modifiers = Qt::ControlModifier});
    EXPECT_EQ(v.text, u"hello"_s);

    // The whole text is selected, so a refusal below comes from obscureText and not from an empty
    // selection.
    TextEditingRules hidden{.obscureText = true};
    TextEditingValue pin{u"1234"_s, {0, 4}, {}};
    // Copy and cut are each tried through both of their shortcuts, since blocking only the
    // Ctrl+letter pair would still let the hidden text out.
    hidden.handleKey(pin, KeyEvent{.key = Qt::Key_C, .modifiers = Qt::ControlModifier});
    hidden.handleKey(pin, KeyEvent{.key = Qt::Key_X, .modifiers = Qt::ControlModifier});
    hidden.handleKey(pin, KeyEvent{.key = Qt::Key_Insert, .modifiers = Qt::ControlModifier});
    hidden.handleKey(pin, KeyEvent{.key = Qt::Key_Delete, .modifiers = Qt::ShiftModifier});
    EXPECT_EQ(pin.text, u"1234"_s);
    // Still the text cut from the first value, so none of the four keys wrote to the clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"hell"_s);

    // Ctrl+Insert copies, Shift+Delete cuts and Shift+Insert pastes, as on Windows and X11.
    TextEditingValue w{u"abc"_s, {0, 1}, {}};
    rules.handleKey(w, KeyEvent{.key = Qt::Key_Insert, .modifiers = Qt::ControlModifier});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"a"_s);
    // Selects "b". The new clipboard text must differ from the "a" just copied, or a cut that
    // skipped the clipboard would go unnoticed.
    w.selection = {1, 2};
    rules.handleKey(w, KeyEvent{.key = Qt::Key_Delete, .modifiers = Qt::ShiftModifier});
    EXPECT_EQ(w.text, u"ac"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"b"_s);
    // Moves the caret from 1 to 2 before pasting. Without it the paste would give "abc", the same
    // as the starting text.
    rules.handleKey(w, KeyEvent{.key = Qt::Key_End});
    rules.handleKey(w, KeyEvent{.key = Qt::Key_Insert, .modifiers = Qt::ShiftModifier});
    EXPECT_EQ(w.text, u"acb"_s);
}

// Tries the three ways to edit, by key, by text and by input method, then shows that the caret can
// still move.
TEST(Editing, readOnlyMovesButNeverEdits) {
    TextEditingRules rules{.readOnly = true};
    TextEditingValue v{u"abc"_s, {3, 3}, {}};
    // The key counts as handled even though nothing is deleted.
    EXPECT_TRUE(rules.handleKey(v, KeyEvent{.key = Qt::Key_Backspace}).handled);
    EXPECT_FALSE(rules.insertText(v, u"x"_s));
    EXPECT_FALSE(rules.applyInputMethod(v, u"x"_s, u""_s));
    // Moves the caret from 3 to 2, which also shows the refused edits left it at the end.
    rules.handleKey(v, KeyEvent{.key = Qt::Key_Left});
    EXPECT_EQ(v.text, u"abc"_s);
    EXPECT_EQ(v.selection, TextSelection::collapsed(2));
}

// Counts notices over three calls, of which the last changes nothing.
TEST(Editing, controllerNotifiesOnlyOnChange) {
    TextEditingController c(u"ab"_s);
    int heard = 0;
    c.addListener([&heard] { ++heard; });
    c.setText(u"ab\U0001F600"_s);
    c.setSelection(TextSelection::collapsed(3)); // inside the pair: snaps to 2
    EXPECT_EQ(c.selection(), TextSelection::collapsed(2));
    // Equal to the selection after snapping, so it is silent. The two notices come from setText
    // and the first setSelection.
    c.setSelection(TextSelection::collapsed(2));
    EXPECT_EQ(heard, 2);
}

// Replacements on the controller end in the text the same replacements give on a plain string, whether the text
// is read between them or only at the end of the run.
TEST(Editing, controllerReplacementsMatchTheSameEditsOnAString) {
    // A replacement of the range from start to end; equal offsets insert, and an empty string
    // deletes.
    struct Edit {
        int start, end;
        QString with;
    };
    const QString start = u"0123456789abcdefghij"_s;
    // The hand-picked edits cover inserting, deleting, replacing, an empty edit at {1, 1}, and a
    // range wholly past the end: {99, 120} is clamped to the text length, so "!" is appended. The
    // generated ones scatter their starts by a modulus, delete one unit on odd steps and insert
    // nothing on every third step.
    std::vector<Edit> edits = {{3, 3, u"X"_s}, {0, 2, {}},     {18, 18, u"end"_s}, {5, 9, u"mid"_s}, {6, 6, u"+"_s},
                               {7, 7, u"+"_s}, {0, 0, u"^"_s}, {2, 12, {}},        {1, 1, {}},       {99, 120, u"!"_s}};
    // A long run of edits spread over the text, past the point where its pieces are put together.
    for (int i = 0; i < 600; ++i)
        edits.push_back({(i * 37) % (20 + i), (i * 37) % (20 + i) + i % 2, i % 3 ? u"ab"_s : QString()});
    // There are 610 edits, so an interval of 1000 reads the text only after the first edit and
    // again at the end. The whole run in between has to come out right without a read.
    for (const int readEvery : {1, 3, 1000}) {
        TextEditingController c(start);
        QString expected = start;
        int heard = 0;
        c.addListener([&heard] { ++heard; });
        int changes = 0;
        // The starting caret comes from the controller, so the count of changes does not rest on
        // where it first puts it.
        TextSelection caret = c.selection();
        for (std::size_t i = 0; i < edits.size(); ++i) {
            const Edit& e = edits[i];
            // The string needs its offsets clamped here, while the controller gets them raw below
            // and must clamp them itself to match.
            const int s = std::clamp(e.start, 0, int(expected.size()));
            const int t = std::clamp(e.end, 0, int(expected.size()));
            // Kept because an edit can leave the text equal, as the empty one does; only a
            // comparison tells whether a notice is due.
            const QString before = expected;
            expected.replace(s, t - s, e.with);
            const TextSelection after = TextSelection::collapsed(s + int(e.with.size()));
            c.replace({e.start, e.end}, e.with, after);
            // Only a change of the text or of the selection is heard.
            changes += expected != before || after != caret ? 1 : 0;
            caret = after;
            // Checked after every edit, including those after which the text is not read. An
            // assertion stops at the first difference, since all later offsets build on this
            // length.
            ASSERT_EQ(c.textLength(), expected.size()) << i;
            if (i % readEvery == 0) ASSERT_EQ(c.text(), expected) << i << " read every " << readEvery;
        }
        EXPECT_EQ(c.text(), expected) << readEvery;
        // One notice per real change: a missed notice and a surplus one both show up here.
        EXPECT_EQ(heard, changes) << readEvery;
    }
}

// Follows one controller through a chain of edits; heard is a running total, so each check depends
// on the calls before it.
TEST(Editing, controllerReplacementKeepsTheValuesRules) {
    TextEditingController c(u"a😀b"_s);
    int heard = 0;
    c.addListener([&heard] { ++heard; });
    // Marks the emoji, units 1 to 3, as composing. The text stays the same, so the notice comes
    // from the other parts of the value.
    c.setValue({u"a😀b"_s, TextSelection::collapsed(0), {1, 3}});
    ASSERT_EQ(heard, 1);

    // The same text and selection: nothing to hear, but the composing range ends.
    c.replace({1, 3}, u"😀"_s, TextSelection::collapsed(0));
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(c.value().composing, TextRange::empty());
    // Repeats the call above. With the composing range already gone nothing differs, so the count
    // stays at 2.
    c.replace({1, 3}, u"😀"_s, TextSelection::collapsed(0));
    EXPECT_EQ(heard, 2);

    // A caret inside a surrogate pair moves before it, also while the text is still in pieces.
    c.replace({0, 1}, u"xy"_s, TextSelection::collapsed(3));
    // The text is now "xy😀b" with the pair at 2 and 3, so the requested caret at 3 falls inside it
    // and moves back to 2.
    EXPECT_EQ(c.selection(), TextSelection::collapsed(2));
    // Removes "b". The text is then four units long, so the selection {1, 4} reaches exactly to
    // its end.
    c.replace({4, 5}, {}, {1, 4});
    EXPECT_EQ(c.selection(), (TextSelection{1, 4}));
    EXPECT_EQ(c.text(), u"xy😀"_s);
    EXPECT_EQ(heard, 4);

    // A value set over pending pieces is compared with the whole text.
    c.replace({0, 0}, u"z"_s, TextSelection::collapsed(1));
    // Takes out the "z" just inserted. Both replacements are heard, although together they leave
    // the text as it was.
    c.replace({0, 1}, {}, TextSelection::collapsed(0));
    EXPECT_EQ(heard, 6);
    // Equal to the current value in text, selection and composing range, so no seventh notice is
    // due.
    c.setValue({u"xy😀"_s, TextSelection::collapsed(0), {}});
    EXPECT_EQ(heard, 6);
}

} // namespace

namespace {

// Calls handleKey directly with key 0, which run() would have sent to insertText. The text is one
// character but two units, so the caret goes from 1 to 3; a test for a length of one would miss
// such a key.
TEST(Editing, aTypedKeyOutsideTheBasicPlaneInserts) {
    TextEditingRules rules;
    TextEditingValue v{u"a"_s, TextSelection::collapsed(1), {}};
    EXPECT_TRUE(rules.handleKey(v, KeyEvent{.key = 0, .text = u"\U0001F600"_s}).changed);
    EXPECT_EQ(v.text, u"a\U0001F600"_s);
    EXPECT_EQ(v.selection, TextSelection::collapsed(3));
}

} // namespace
