/*
 * Runs small edits against a rich-text controller and compares three views of the result: the
 * controller's text, the spans' texts and bold flags, and the recorded history entry. A RichEditor
 * is loaded from (text, bold) pairs, which makes version 1; an edit then passes through the
 * formatter into the controller and is recorded under lastVersion + 1. Undo steps lastVersion down
 * and redo steps it up, so the history checks read that number or the entry it points at. Text and
 * spans are separate state, so the joined span texts are compared with the controller's text again
 * and again. Table cases get a new editor each, so no history is carried from one case into the
 * next.
 */
#include "NoteTestSupport.h"

#include <random>

using namespace Qt::Literals::StringLiterals;
using base::Value;
using note_test::encoded;
using note_test::RichEditor;
using note_test::spans;

namespace {

// One recorded change in both directions. Forward, the range start to end of the old text is
// replaced by data. Backward, the range rollbackStart to rollbackEnd, measured in the new text, is
// replaced by rollbackData. Typing X at 5 in "hello world" gives 5, 5, X forward and 5, 6, empty
// backward, with cursorIndex 6, the caret after the edit.
struct Entry {
    int start, end;
    QString data;
    int rollbackStart, rollbackEnd;
    QString rollbackData;
    int cursorIndex;
};

// Uses EXPECT for each field, so one wrong entry reports all its differing fields at once. version
// and oldText are not compared here; tests that depend on them check them directly.
void expectEntry(const RichHistoryText& h, const Entry& e) {
    EXPECT_EQ(h.start, e.start);
    EXPECT_EQ(h.end, e.end);
    EXPECT_EQ(h.data, e.data);
    EXPECT_EQ(h.rollbackStart, e.rollbackStart);
    EXPECT_EQ(h.rollbackEnd, e.rollbackEnd);
    EXPECT_EQ(h.rollbackData, e.rollbackData);
    EXPECT_EQ(h.cursorIndex, e.cursorIndex);
}

// A load has an entry of its own shape: both ranges are 0 to 0, while data, rollbackData and
// oldText all hold the full text.
TEST(RichController, LoadingRecordsOneFirstEntryWithTheWholeText) {
    RichEditor editor(spans({{u"hello", false}, {u" world", true}}));
    EXPECT_EQ(editor.controller->text(), u"hello world"_s);
    ASSERT_EQ(editor.formatter->versions.size(), 1u);
    expectEntry(editor.last(), {0, 0, u"hello world"_s, 0, 0, u"hello world"_s, 0});
    EXPECT_EQ(editor.last().oldText, u"hello world"_s);
    // Compared as a string, so the order of the keys is fixed along with their names and values.
    EXPECT_EQ(encoded(editor.last().toJson()),
              uR"({"version":1,"start":0,"end":0,"data":"hello world","rollbackStart":0,"rollbackEnd":0,)"
              uR"("rollbackData":"hello world","cursorIndex":0,"oldText":"hello world"})"_s);

    // A second load clears the entries, keeps counting and queues its own first entry.
    editor.controller->initData(spans({{u"x", false}}));
    // The first entry is added by work waiting on the clock. Until runPending() the map stays
    // empty and last() would throw, because at() finds no version.
    EXPECT_TRUE(editor.formatter->versions.empty());
    editor.clock.runPending();
    EXPECT_EQ(editor.formatter->lastVersion, 2);
    EXPECT_FALSE(editor.formatter->canUndo()) << "a load is the floor of undo";
}

// The cases share one loaded text of 11 characters, and the expected entry is given in full, so a
// change and its inverse are checked together.
TEST(RichController, PlainEditsRecordTheChangeAndItsInverse) {
    struct Case {
        const char* name;
        std::function<void(RichEditor&)> edit;
        Entry entry;
        QString text;
    };
    const Case cases[] = {
        {"type in the middle",
         [](RichEditor& e) {
             e.caret(5);
             e.type(u"X"_s);
         },
         {5, 5, u"X"_s, 5, 6, u""_s, 6},
         u"helloX world"_s},
        {"backspace at the end",
         [](RichEditor& e) {
             // The deleted d stood at 10 to 11. Rolling back has nothing to remove, so its range
             // is the empty 10 to 10, and d is put in there.
             e.caret(11);
             e.key(Qt::Key_Backspace);
         },
         {10, 11, u""_s, 10, 10, u"d"_s, 10},
         u"hello worl"_s},
        {"delete forward",
         [](RichEditor& e) {
             // Delete takes the character after the caret, so the range is 5 to 6 and the caret
             // stays at 5.
             e.caret(5);
             e.key(Qt::Key_Delete);
         },
         {5, 6, u""_s, 5, 5, u" "_s, 5},
         u"helloworld"_s},
        {"replace a selection",
         [](RichEditor& e) {
             // Old and new lengths differ: five characters go out and two come in, so the forward
             // range ends at 5 and the rollback range at 2.
             e.select(0, 5);
             e.type(u"hi"_s);
         },
         {0, 5, u"hi"_s, 0, 2, u"hello"_s, 2},
         u"hi world"_s},
    };
    for (const auto& c : cases) {
        RichEditor editor(spans({{u"hello world", false}}));
        c.edit(editor);
        EXPECT_EQ(editor.controller->text(), c.text) << c.name;
        // The block was loaded as one span, and none of these edits may split it.
        EXPECT_EQ(editor.spanTexts(), QStringList{c.text}) << c.name;
        // The load is version 1, so a single edit must be version 2; a higher number would mean
        // the edit was recorded more than once.
        EXPECT_EQ(editor.last().version, 2) << c.name;
        EXPECT_EQ(editor.last().oldText, u"hello world"_s) << c.name;
        expectEntry(editor.last(), c.entry);
    }
}

// Offsets count over the joined text, so a caret on a boundary belongs to two spans. The cases fix
// which of them takes the typed text, and when spans are merged or dropped.
TEST(RichController, EditsAcrossStyleBoundariesKeepEachSpansStyle) {
    struct Case {
        const char* name;
        base::Value spans;
        std::function<void(RichEditor&)> edit;
        QStringList texts;
        std::vector<bool> bold;
    };
    const Case cases[] = {
        {"typing at a boundary extends the left span",
         spans({{u"ab", false}, {u"cd", true}}),
         [](RichEditor& e) {
             // Offset 2 is the end of ab and the start of cd. The left span wins, so x comes out
             // plain.
             e.caret(2);
             e.type(u"x"_s);
         },
         {u"abx"_s, u"cd"_s},
         {false, true}},
        {"an empty span at the caret gives the typed text its style",
         spans({{u"ab", false}, {u"", true}, {u"cd", false}}),
         [](RichEditor& e) {
             // The empty bold span covers 2 to 2 and wins over its left neighbour here, so a style
             // that has no text yet reaches the first character typed.
             e.caret(2);
             e.type(u"x"_s);
         },
         {u"ab"_s, u"x"_s, u"cd"_s},
         {false, true, false}},
        {"a range from the first into the third span",
         spans({{u"aaaa", false}, {u"bbbb", true}, {u"cccc", false}, {u"dddd", true}}),
         [](RichEditor& e) {
             // The spans cover 0-4, 4-8, 8-12 and 12-16. Removing 2 to 10 cuts aaaa to aa, takes
             // out bbbb and cuts cccc to cc. The plain aa and cc stay two spans although their
             // styles are equal.
             e.select(2, 10);
             e.key(Qt::Key_Backspace);
         },
         {u"aa"_s, u"cc"_s, u"dddd"_s},
         {false, false, true}},
        {"a replaced range takes the style of the span it starts in",
         spans({{u"aaaa", false}, {u"bbbb", true}, {u"cccc", false}}),
         [](RichEditor& e) {
             // The range takes two characters from each side of the boundary at 4. Z goes into the
             // span that holds offset 2, so it is plain.
             e.select(2, 6);
             e.type(u"Z"_s);
         },
         {u"aaZ"_s, u"bb"_s, u"cccc"_s},
         {false, true, false}},
        {"the whole of a middle span leaves it empty",
         spans({{u"aa", false}, {u"bb", true}, {u"cc", false}}),
         [](RichEditor& e) {
             // The range matches the middle span exactly. The span stays in the list without text
             // and keeps its bold flag, so the style is still there for an undo.
             e.select(2, 4);
             e.key(Qt::Key_Backspace);
         },
         {u"aa"_s, u""_s, u"cc"_s},
         {false, true, false}},
        {"the next rebuild reaching an empty span drops it and merges equal neighbours",
         spans({{u"aa", false}, {u"bb", true}, {u"cc", false}}),
         [](RichEditor& e) {
             // The deletion leaves aa, an empty bold span and cc. Typing at 4, the end of the
             // text, takes the rebuild over the empty span, which goes; aa and cc! are still
             // expected as two plain spans.
             e.select(2, 4);
             e.key(Qt::Key_Backspace);
             e.caret(4);
             e.type(u"!"_s);
         },
         {u"aa"_s, u"cc!"_s},
         {false, false}},
        {"equal neighbours merge only as far as the change",
         spans({{u"a", false}, {u"b", false}, {u"c", false}}),
         [](RichEditor& e) {
             // The edit is in the first span, which joins with the second to 0ab. The equally
             // plain c lies beyond the change and stays apart: a rebuild does not tidy the rest of
             // the block.
             e.caret(0);
             e.type(u"0"_s);
         },
         {u"0ab"_s, u"c"_s},
         {false, false}},
        {"equal neighbours before the change merge",
         spans({{u"a", false}, {u"b", false}, {u"c", true}, {u"d", false}}),
         [](RichEditor& e) {
             // Offset 3 is the end of the bold c, so the text goes there, and the plain a and b in
             // front of it come out joined.
             e.caret(3);
             e.type(u"!"_s);
         },
         {u"ab"_s, u"c!"_s, u"d"_s},
         {false, true, false}},
        {"an empty span before the change goes, also after an edit past it",
         spans({{u"a", false}, {u"b", true}, {u"", false}, {u"c", true}, {u"d", false}}),
         [](RichEditor& e) {
             // The text runs abcd, abcd1, a2bcd1, a2bcd13, and each caret counts over the text as
             // the edit before left it. With the empty span gone, the bold b and c are neighbours
             // and end up as bc.
             e.caret(4);
             e.type(u"1"_s);
             e.caret(1);
             e.type(u"2"_s);
             e.caret(6);
             e.type(u"3"_s);
         },
         {u"a2"_s, u"bc"_s, u"d13"_s},
         {false, true, false}},
    };
    for (const auto& c : cases) {
        RichEditor editor(c.spans);
        c.edit(editor);
        EXPECT_EQ(editor.spanTexts(), c.texts) << c.name;
        EXPECT_EQ(editor.spanBold(), c.bold) << c.name;
        EXPECT_EQ(editor.spanTexts().join(QString()), editor.controller->text()) << c.name;
    }
}

// A block loaded without data has one empty span whose style fields are unset, not false. Typing
// turns bold into a set false. The optional is read directly because spanBold() reports both
// states as false.
TEST(RichController, TypingIntoAnEmptyBlockGivesTheDefaultSpanItsStyle) {
    RichEditor editor;
    ASSERT_EQ(editor.spanTexts(), QStringList{QString()});
    EXPECT_FALSE(editor.controller->richData.parseData.data.front().bold.has_value());
    editor.caret(0);
    editor.type(u"hi"_s);
    EXPECT_EQ(editor.spanTexts(), QStringList{u"hi"_s});
    EXPECT_EQ(editor.controller->richData.parseData.data.front().bold, false);
}

TEST(RichComposition, ACommittedCompositionRecordsOneEntryForTheReplacedWord) {
    RichEditor editor(spans({{u"one two", false}}));
    // The selected word, 4 to 7, leaves the text at the first composing step, yet the entry
    // written at the end must still be able to give it back.
    editor.select(4, 7);
    const int before = editor.formatter->lastVersion;
    editor.edit({.text = u"one t"_s, .selection = kit::TextSelection::collapsed(5), .composing = {4, 5}});
    editor.edit({.text = u"one ti"_s, .selection = kit::TextSelection::collapsed(6), .composing = {4, 6}});
    editor.edit({.text = u"one tia"_s, .selection = kit::TextSelection::collapsed(7), .composing = {4, 7}});
    EXPECT_EQ(editor.formatter->lastVersion, before) << "the composing steps record nothing";
    EXPECT_EQ(editor.spanTexts(), QStringList{u"one tia"_s});
    // Text and caret are the same as in the step before; the composing range going to {-1, -1} is
    // the commit. The entry compares with the text from before the composition, so it replaces two
    // by tia.
    editor.edit({.text = u"one tia"_s, .selection = kit::TextSelection::collapsed(7), .composing = {-1, -1}});
    EXPECT_EQ(editor.formatter->lastVersion, before + 1);
    expectEntry(editor.last(), {4, 7, u"tia"_s, 4, 7, u"two"_s, 7});

    EXPECT_TRUE(editor.formatter->undo());
    EXPECT_EQ(editor.controller->text(), u"one two"_s);
    EXPECT_EQ(editor.spanTexts(), QStringList{u"one two"_s});
}

TEST(RichComposition, AnInputMethodCommitThatDiffersFromItsPreeditKeepsSpansAndTextTogether) {
    RichEditor editor(spans({{u"ab", false}, {u"cd", true}}));
    editor.caret(2);
    editor.inputMethod({}, u"ni"_s);
    // A preedit without a commit already stands in the text, here ni at 2 to 4, marked as
    // composing.
    EXPECT_EQ(editor.controller->value().composing, (kit::TextRange{2, 4}));
    editor.inputMethod({}, u"nihao"_s);
    // Two characters replace the five of nihao, so the spans must shrink by three in the same
    // step. Offsets kept from the preedit would reach into cd.
    editor.inputMethod(u"你好"_s, {});
    EXPECT_EQ(editor.controller->text(), u"ab你好cd"_s);
    EXPECT_EQ(editor.spanTexts().join(QString()), u"ab你好cd"_s);
    EXPECT_EQ(editor.spanBold().back(), true);
    // Nothing was selected when the composition began, so there is nothing to give back, and the
    // preedit must not turn up here.
    EXPECT_EQ(editor.last().rollbackData, u""_s);

    EXPECT_TRUE(editor.formatter->undo());
    EXPECT_EQ(editor.controller->text(), u"abcd"_s);
    EXPECT_EQ(editor.spanTexts().join(QString()), u"abcd"_s);
}

TEST(RichHistory, UndoAndRedoStepThroughTheEditsAndANewEditDropsTheStepsUndone) {
    RichEditor editor(spans({{u"ab", false}, {u"cd", true}}));
    editor.caret(4);
    editor.type(u"e"_s);
    editor.type(u"f"_s);
    editor.select(1, 3);
    editor.key(Qt::Key_Backspace);
    ASSERT_EQ(editor.controller->text(), u"adef"_s);

    // Index 0 is the present text and the last index the loaded one. Undo walks from 1 to 3; redo
    // walks back from size - 2, which is 2, to 0.
    const QStringList texts{u"adef"_s, u"abcdef"_s, u"abcde"_s, u"abcd"_s};
    for (int i = 1; i < texts.size(); ++i) {
        ASSERT_TRUE(editor.formatter->undo()) << i;
        EXPECT_EQ(editor.controller->text(), texts[i]);
        EXPECT_EQ(editor.spanTexts().join(QString()), texts[i]);
    }
    EXPECT_FALSE(editor.formatter->undo()) << "the load is the floor";
    // The deletion of 1 to 3 cut across the style boundary at 2, so both flags being right shows
    // that undo restored the spans and not just the characters.
    EXPECT_EQ(editor.spanBold(), (std::vector<bool>{false, true}));
    for (int i = texts.size() - 2; i >= 0; --i) {
        ASSERT_TRUE(editor.formatter->redo());
        EXPECT_EQ(editor.controller->text(), texts[i]);
    }
    EXPECT_FALSE(editor.formatter->redo());

    editor.formatter->undo();
    editor.formatter->undo();
    // Two undos lead from adef over abcdef to abcde. The caret has to come back to 5 for the next
    // character to land at the end.
    EXPECT_EQ(editor.controller->selection(), kit::TextSelection::collapsed(5));
    editor.type(u"!"_s);
    EXPECT_EQ(editor.controller->text(), u"abcde!"_s);
    EXPECT_FALSE(editor.formatter->canRedo()) << "the new edit replaced the steps undone";
}

// Each group of typing is one step, and undoing more steps than there are stops at the loaded text; the text is read
// only after the whole run, as a view reads it after a burst of shortcuts.
TEST(RichHistory, UndoingPastTheFirstEditStopsAtTheLoadedTextAndRedoGoesBackToTheEnd) {
    struct Case {
        const char* name;
        std::function<void(RichEditor&)> edits;
        // How many entries the edits add, and so how many undos and redos must succeed.
        int steps;
        QString text;
    };
    const Case cases[] = {
        {"three typed characters",
         [](RichEditor& e) {
             e.caret(4);
             e.type(u"e"_s);
             e.type(u"f"_s);
             e.type(u"g"_s);
         },
         3, u"abcdefg"_s},
        {"a pasted word is one step",
         [](RichEditor& e) {
             // One insertText() call with four characters makes one entry: the step follows the
             // call, not the number of characters.
             e.caret(2);
             e.type(u"word"_s);
         },
         1, u"abwordcd"_s},
        {"a committed composition is one step",
         [](RichEditor& e) {
             // Two preedits and a commit change the text three times, but the history grows by
             // one.
             e.caret(1);
             e.inputMethod({}, u"ni"_s);
             e.inputMethod({}, u"nih"_s);
             e.inputMethod(u"你"_s, {});
         },
         1, u"a你bcd"_s},
        {"a selection deleted across the style boundary",
         [](RichEditor& e) {
             // Removing 1 to 3 leaves ad, one character in each span; Backspace at 2 then takes d.
             e.select(1, 3);
             e.key(Qt::Key_Backspace);
             e.caret(2);
             e.key(Qt::Key_Backspace);
         },
         2, u"a"_s},
    };
    for (const auto& c : cases) {
        RichEditor editor(spans({{u"ab", false}, {u"cd", true}}));
        const int loaded = editor.formatter->lastVersion;
        c.edits(editor);
        ASSERT_EQ(editor.controller->text(), c.text) << c.name;
        EXPECT_EQ(editor.formatter->lastVersion - loaded, c.steps) << c.name;
        int undone = 0;
        // Three calls more than there are steps. The surplus ones must return false and change
        // nothing: with 2 steps, five calls give undone = 2.
        for (int i = 0; i < c.steps + 3; ++i)
            undone += editor.formatter->undo() ? 1 : 0;
        EXPECT_EQ(undone, c.steps) << c.name;
        // The length is asked for straight after the run of undos, before a call to text() could
        // bring anything up to date.
        EXPECT_EQ(editor.controller->textLength(), 4) << c.name;
        EXPECT_EQ(editor.controller->text(), u"abcd"_s) << c.name;
        EXPECT_EQ(editor.spanTexts().join(QString()), u"abcd"_s) << c.name;
        EXPECT_EQ(editor.formatter->lastVersion, loaded) << c.name;
        int redone = 0;
        while (editor.formatter->redo())
            ++redone;
        EXPECT_EQ(redone, c.steps) << c.name;
        EXPECT_EQ(editor.controller->text(), c.text) << c.name;
        EXPECT_EQ(editor.spanTexts().join(QString()), c.text) << c.name;
    }
}

// After e, f and g lastVersion is 4. Two undos lower it to 2, and the new edit becomes version 3
// in place of the one for f, while the one for g goes too.
TEST(RichHistory, AnEditAfterUndoingDropsTheStepsUndoneAndIsUndoneOnItsOwn) {
    RichEditor editor(spans({{u"ab", false}, {u"cd", true}}));
    editor.caret(4);
    for (const QString& s : {u"e"_s, u"f"_s, u"g"_s})
        editor.type(s);
    ASSERT_TRUE(editor.formatter->undo());
    ASSERT_TRUE(editor.formatter->undo());
    // The caret the undo left is where the new text goes.
    editor.type(u"!"_s);
    EXPECT_EQ(editor.controller->text(), u"abcde!"_s);
    EXPECT_FALSE(editor.formatter->canRedo());
    EXPECT_FALSE(editor.formatter->redo());
    EXPECT_EQ(editor.controller->text(), u"abcde!"_s);
    ASSERT_TRUE(editor.formatter->undo());
    EXPECT_EQ(editor.controller->text(), u"abcde"_s);
    ASSERT_TRUE(editor.formatter->redo());
    EXPECT_EQ(editor.controller->text(), u"abcde!"_s);
    // Both the e typed at first and the later ! belong to the bold second span, also after the
    // extra undo and redo.
    EXPECT_EQ(editor.spanTexts(), (QStringList{u"ab"_s, u"cde!"_s}));
    EXPECT_EQ(editor.spanBold(), (std::vector<bool>{false, true}));
}

// Checks which span receives the text. At a boundary several ways of splitting give the same
// joined text, so comparing the text alone would not show a wrong style.
TEST(RichHistory, UndoAndRedoPutTextBackIntoTheSpanThatHeldIt) {
    // The expected spans are those after one undo and then one redo, however many edits the case
    // makes.
    struct Case {
        const char* name;
        base::Value spans;
        std::function<void(RichEditor&)> edit;
        QStringList undone;
        std::vector<bool> undoneBold;
        QStringList redone;
        std::vector<bool> redoneBold;
    };
    const Case cases[] = {
        {"a middle span deleted whole comes back in its own style",
         spans({{u"aa", false}, {u"bb", true}, {u"cc", false}}),
         [](RichEditor& e) {
             // Putting bb back at 2 could just as well extend aa; it has to go into the emptied
             // bold span. Redo empties that span again and keeps it in the list.
             e.select(2, 4);
             e.key(Qt::Key_Backspace);
         },
         {u"aa"_s, u"bb"_s, u"cc"_s},
         {false, true, false},
         {u"aa"_s, u""_s, u"cc"_s},
         {false, true, false}},
        {"text typed at a boundary leaves the left span",
         spans({{u"ab", false}, {u"cd", true}}),
         [](RichEditor& e) {
             e.caret(2);
             e.type(u"x"_s);
         },
         {u"ab"_s, u"cd"_s},
         {false, true},
         {u"abx"_s, u"cd"_s},
         {false, true}},
        {"text typed into an empty span keeps its style through undo and redo",
         spans({{u"ab", false}, {u"", true}, {u"cd", false}}),
         [](RichEditor& e) {
             // Undo has to leave the bold span in place without text, or redo would find no bold
             // span to put x into.
             e.caret(2);
             e.type(u"x"_s);
         },
         {u"ab"_s, u""_s, u"cd"_s},
         {false, true, false},
         {u"ab"_s, u"x"_s, u"cd"_s},
         {false, true, false}},
        {"the last spans of a long block",
         spans({{u"aaaa", false}, {u"bbbb", true}, {u"cccc", false}, {u"dddd", true}}),
         [](RichEditor& e) {
             // Of the two edits the single undo takes back the second: the b deleted at 6 returns,
             // while the x in the last span stays.
             e.caret(14);
             e.type(u"x"_s);
             e.caret(6);
             e.key(Qt::Key_Delete);
         },
         {u"aaaa"_s, u"bbbb"_s, u"cccc"_s, u"ddxdd"_s},
         {false, true, false, true},
         {u"aaaa"_s, u"bbb"_s, u"cccc"_s, u"ddxdd"_s},
         {false, true, false, true}},
    };
    for (const auto& c : cases) {
        RichEditor editor(c.spans);
        c.edit(editor);
        ASSERT_TRUE(editor.formatter->undo()) << c.name;
        EXPECT_EQ(editor.spanTexts(), c.undone) << c.name;
        EXPECT_EQ(editor.spanBold(), c.undoneBold) << c.name;
        EXPECT_EQ(editor.spanTexts().join(QString()), editor.controller->text()) << c.name;
        ASSERT_TRUE(editor.formatter->redo()) << c.name;
        EXPECT_EQ(editor.spanTexts(), c.redone) << c.name;
        EXPECT_EQ(editor.spanBold(), c.redoneBold) << c.name;
        EXPECT_EQ(editor.spanTexts().join(QString()), editor.controller->text()) << c.name;
    }
}

// A rebuild starts at the span an edit reaches, from the ends it found before: the spans come out as a rebuild
// walking from the first span gives them, through merges of equal neighbours and dropped empty spans.
TEST(RichHistory, ARebuildFromTheKnownSpanEndsGivesTheSpansAWalkFromTheStartGives) {
    // The list has equal neighbours (aaa and bb, eee and f) and empty spans between equal and
    // between different styles, the places where a rebuild merges or drops.
    const base::Value loaded = spans({{u"aaa", false},
                                      {u"bb", false},
                                      {u"", true},
                                      {u"cccc", true},
                                      {u"dd", false},
                                      {u"", false},
                                      {u"eee", true},
                                      {u"f", true},
                                      {u"gggg", false},
                                      {u"", true},
                                      {u"hh", false}});
    RichEditor editor(loaded);
    RichEditor walked(loaded);
    // walked gets the same edits without the shortcut and serves as the reference, so this has to
    // be set before the first edit.
    walked.formatter->skipKnownSpans = false;
    // The seed is fixed and the numbers are reduced by a plain modulo, since the standard
    // distributions may give different results in different libraries. A step number in a failure
    // can therefore be reached again.
    std::minstd_rand random(79);
    // The bound is included: pick(5) gives 0 to 5. So a caret can land at the very end of the
    // text, and pick(0) for an empty text gives 0 and does not divide by zero.
    auto pick = [&random](int below) { return static_cast<int>(random() % static_cast<unsigned>(below + 1)); };
    for (int step = 0; step < 400; ++step) {
        const int length = editor.controller->textLength();
        // 0 to 3 have cases of their own, while 4 and 5 both fall to the default, so typing is
        // drawn twice as often as each other action.
        const int what = pick(5);
        const int at = pick(length);
        // Up to three characters, cut off at the end of the text; when to equals at, the selection
        // is a bare caret.
        const int to = std::min(length, at + pick(3));
        for (RichEditor* e : {&editor, &walked}) {
            switch (what) {
            case 0:
                e->formatter->undo();
                break;
            case 1:
                e->formatter->redo();
                break;
            case 2:
                e->select(at, to);
                e->key(Qt::Key_Backspace);
                break;
            case 3:
                e->caret(at);
                e->key(Qt::Key_Delete);
                break;
            default:
                e->select(at, to);
                e->type(step % 2 ? u"x"_s : u"yz"_s);
            }
        }
        // ASSERT stops at the first difference: from there on the length read from editor would no
        // longer fit walked.
        ASSERT_EQ(editor.controller->text(), walked.controller->text()) << step;
        // The JSON also shows the remaining style fields and the empty spans, which the joined
        // text cannot.
        ASSERT_EQ(encoded(editor.controller->richData.parseData.toJson()),
                  encoded(walked.controller->richData.parseData.toJson()))
            << step;
        ASSERT_EQ(editor.spanTexts().join(QString()), editor.controller->text()) << step;
    }
}

TEST(RichHistory, ARecordedChangeReplacesTheEntriesAboveALoweredLastVersion) {
    RichEditor editor(spans({{u"x", false}}));
    // Six entries on top of the load's version 1 bring lastVersion to 7.
    for (int i = 0; i < 6; ++i)
        editor.formatter->addVersion(0, 0, u"a"_s, 0, 1, {}, false);
    ASSERT_EQ(editor.formatter->lastVersion, 7);
    // This is what three undos would do to the number. Entries 5 to 7 are still in the map at this
    // point.
    editor.formatter->lastVersion = 4;
    editor.formatter->addVersion(0, 0, u"b"_s, 0, 1, {}, false);
    EXPECT_EQ(editor.last().version, 5);
    EXPECT_EQ(editor.last().data, u"b"_s);
    // 1 to 4 remain, the new 5 has replaced the old one, and 6 and 7 are gone.
    EXPECT_EQ(editor.formatter->versions.size(), 5u);
    EXPECT_FALSE(editor.formatter->versions.contains(6));
}

TEST(RichHistory, OldEntriesGoAndOnlyTheNewestKeepTheWholeText) {
    RichEditor editor(spans({{u"x", false}}));
    editor.caret(1);
    // Together with the load this adds up to kMaxVersions + 11 entries, so 11 of them have to go.
    for (std::size_t i = 0; i < RichInputFormatter::kMaxVersions + 10; ++i)
        editor.type(u"y"_s);
    EXPECT_EQ(editor.formatter->versions.size(), RichInputFormatter::kMaxVersions);
    const auto& newest = editor.formatter->versions.rbegin()->second;
    EXPECT_FALSE(newest.oldText.isEmpty());
    // The map is ordered by version, so begin() is the oldest entry still held. It has given up
    // its copy of the full text.
    EXPECT_TRUE(editor.formatter->versions.begin()->second.oldText.isEmpty());
}

TEST(RichPreview, TheControllersTextIsAuthoritativeAndTheSpansLendTheirStyles) {
    RichEditor editor(spans({{u"ab", false}, {u"cd", true}}));
    // The new text comes without a description of the change, so the span lengths, 2 and 2, decide
    // the cut: WX takes the plain style and YZ the bold one.
    editor.controller->setText(u"WXYZ"_s);
    const kit::InlineSpan preview = editor.controller->getPreviewTextSpan();
    const kit::TextSpan* root = preview.textSpan();
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->text.isEmpty());
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_EQ(root->children[0].textSpan()->text, u"WX"_s);
    EXPECT_EQ(root->children[1].textSpan()->text, u"YZ"_s);
    EXPECT_EQ(root->children[1].textSpan()->style->fontWeight, kit::FontWeight::bold());
    EXPECT_EQ(editor.spanTexts(), (QStringList{u"WX"_s, u"YZ"_s}));

    // One character against spans that covered 0-2 and 2-4: the first gets Q, and the second,
    // starting past the end, must add nothing.
    editor.controller->setText(u"Q"_s);
    const kit::InlineSpan shorter = editor.controller->getPreviewTextSpan();
    EXPECT_EQ(shorter.toPlainText(), u"Q"_s) << "a shorter text is clamped, not read past its end";
}

} // namespace
