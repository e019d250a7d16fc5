/*
 * Builds small note documents from JSON strings, changes them through the component functions, and
 * checks the result as a compact text shape, as JSON written back, or as single fields. Most tests
 * share a fixture that switches the global editing environment to the note editor and restores it
 * afterwards, because removal and insertion behave differently outside it. Time is a manual clock,
 * so a test that counts rebuilds must run the pending work before it reads the count. Table-driven
 * tests parse a new note for each row, so that one row's edits cannot reach the next.
 */
#include "NoteTestSupport.h"

#include "component/ComponentFamilies.h"
#include "component/middleWidget/NoteM/NoteBlockFrame.h"
#include "component/widget/NoteT/ListT.h"
#include "component/widget/NoteT/NoteCheckBoxT.h"
#include "component/widget/NoteT/NoteComponents.h"
#include "component/widget/NoteT/NoteImageT.h"
#include "component/widget/NoteT/NoteLineT.h"
#include "component/widget/NoteT/NoteT.h"
#include "component/widget/NoteT/QuoteT.h"
#include "component/widget/NoteT/RichFieldT.h"
#include "engine/AppT.h"
#include "engine/ComponentTree.h"
#include "engine/ComponentTypeError.h"
#include "engine/ComponentTypeTable.h"
#include "engine/EditingEnvironmentType.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;
using note_test::encoded;
using note_test::json;

namespace {

// A rich-text block map holding `text`.
QString rich(int id, const char* text) {
    // The text goes into the JSON unescaped, so callers must pass none with quotes or backslashes.
    // The id is filled in first, which keeps a percent sign in the text from being taken for a
    // placeholder.
    return QStringLiteral(R"({"componentType":"RichFieldT","componentId":%1,"data":[{"type":"text","data":"%2"}]})")
        .arg(id)
        .arg(QString::fromUtf8(text));
}

// Holds the state a tree test needs: the saved environment, a clock moved by hand and a record of
// the toasts shown. GoogleTest builds a new fixture for each test, so the clock and toasts start
// fresh, while the environment is static and has to be put back by hand.
struct NoteTree : ::testing::Test {
    void SetUp() override {
        registerNoteComponents();
        // Saved before the next line overwrites it; in the other order TearDown would restore the
        // note environment and leak it into later tests.
        previousEnvironment = EditingEnvironment::editingEnvironment;
        EditingEnvironment::editingEnvironment = EditingEnvironmentType::note;
        noteAppNoteEdit();
    }
    // Runs after a failed ASSERT too, so tests may set another environment in their body without
    // restoring it themselves.
    void TearDown() override { EditingEnvironment::editingEnvironment = previousEnvironment; }

    // Parses a document with no parent and casts the result to a note. It uses EXPECT because
    // ASSERT cannot be used in a function that returns a value; a failed parse or another root
    // type therefore comes back as null, and the caller goes on running.
    std::shared_ptr<NoteTBlock> parse(const QString& doc) {
        auto note = std::dynamic_pointer_cast<NoteTBlock>(
            Component::parseJson(nullptr, base::jsonDecode(doc.toUtf8()), nullptr, {}));
        EXPECT_TRUE(note) << doc.toStdString();
        return note;
    }
    // The note's blocks in order, "type:id" and their contents in brackets.
    static QString shape(Component* c) {
        // Drops the last character of the type, the T suffix, so NoteT with id 1 prints as
        // "Note:1". A block without an id prints -1.
        QString out =
            c->componentType.left(c->componentType.size() - 1) + u":"_s + QString::number(c->componentId.value_or(-1));
        QStringList parts;
        // Content always comes before sub-blocks, in square and curly brackets. An empty slot
        // prints nothing, just like an absent one, so a shape cannot tell the two apart.
        for (const QString& key : {note_keys::children, note_keys::outlineBlock})
            if (auto* list = c->slotList(key); list && !list->empty()) {
                QStringList items;
                for (const auto& child : *list)
                    items << shape(child.get());
                parts << (key == note_keys::children ? u"["_s : u"{"_s) + items.join(u","_s) +
                             (key == note_keys::children ? u"]"_s : u"}"_s);
            }
        return out + parts.join(QString());
    }

    // Must stay above clockOverride: members are initialised in declaration order and destroyed in
    // reverse, so the clock outlives the override that is built from it.
    base::ManualClock clock;
    base::ClockOverride clockOverride{clock};
    note_test::ToastRecorder toasts;
    EditingEnvironmentType previousEnvironment{};
};

// Uses plain TEST, without the fixture, and calls the wider family registration itself. For each
// note type the table must report it as built and create an object that really is a note block,
// with the component name given in the type's table row.
TEST(NoteFamilies, TheNoteTypesReplaceTheirStandIns) {
    registerComponentFamilies();
    for (const char16_t* type :
         {u"NoteT", u"RichFieldT", u"ListT", u"NoteCheckBoxT", u"QuoteT", u"NoteImageT", u"NoteLineT"}) {
        const QString name = QString::fromUtf16(type);
        EXPECT_TRUE(ComponentTypeTable::isBuilt(name)) << name.toStdString();
        auto c = ComponentTypeTable::create(name);
        ASSERT_TRUE(c && asNoteBlock(c.get())) << name.toStdString();
        EXPECT_EQ(c->componentName, QString::fromUtf16(ComponentTypeTable::row(name)->componentName));
    }
}

// Each row names a block to remove by id, the expected return value, the toast text if the removal
// is refused, and the shape left behind. A refusal must leave the tree exactly as it was.
TEST_F(NoteTree, RemovalRulesAndTheirCascade) {
    struct Case {
        const char* name;
        QString doc;
        int remove;
        bool removed;
        QString refusal;
        QString after;
    };
    // Id 9 is the sub-block in every row that has one, so a 9 in curly brackets in an expected
    // shape is this block.
    const auto sub = rich(9, "s");
    // Refusal needs both conditions: the block is the last child, and its parent still has
    // sub-blocks. In the first row, removing 3 would leave list 2 with only sub-block 9, so
    // nothing changes. In the last row list 2 has no sub-blocks: removing 3 empties it, it goes,
    // that empties quote 5, which goes as well, and only 4 remains in the note.
    const Case cases[] = {
        {"the last child of a list with sub-blocks stays",
         uR"({"componentType":"NoteT","componentId":1,"children":[{"componentType":"ListT","componentId":2,"children":[)"_s +
             rich(3, "a") + uR"(],"outlineBlock":[)"_s + sub + u"]}]}"_s,
         3, false, u"列表块存在层级子块，不允许进行本项操作"_s, u"Note:1[List:2[RichField:3]{RichField:9}]"_s},
        {"the last child of a to-do item with sub-blocks stays",
         uR"({"componentType":"NoteT","componentId":1,"children":[{"componentType":"NoteCheckBoxT","componentId":2,"children":[)"_s +
             rich(3, "a") + uR"(],"outlineBlock":[)"_s + sub + u"]}]}"_s,
         3, false, u"待办块存在层级子块，不允许进行本项操作"_s, u"Note:1[NoteCheckBox:2[RichField:3]{RichField:9}]"_s},
        {"the last child of a quote with sub-blocks stays",
         uR"({"componentType":"NoteT","componentId":1,"children":[{"componentType":"QuoteT","componentId":2,"children":[)"_s +
             rich(3, "a") + uR"(],"outlineBlock":[)"_s + sub + u"]}]}"_s,
         3, false, u"引言块存在层级子块，不允许进行本项操作"_s, u"Note:1[Quote:2[RichField:3]{RichField:9}]"_s},
        {"a list emptied of its last child goes",
         uR"({"componentType":"NoteT","componentId":1,"children":[{"componentType":"ListT","componentId":2,"children":[)"_s +
             rich(3, "a") + u"]},"_s + rich(4, "b") + u"]}"_s,
         3,
         true,
         {},
         u"Note:1[RichField:4]"_s},
        {"one of two children goes and the list stays",
         uR"({"componentType":"NoteT","componentId":1,"children":[{"componentType":"ListT","componentId":2,"children":[)"_s +
             rich(3, "a") + u","_s + rich(4, "b") + uR"(],"outlineBlock":[)"_s + sub + u"]}]}"_s,
         3,
         true,
         {},
         u"Note:1[List:2[RichField:4]{RichField:9}]"_s},
        {"a sub-block goes whatever remains",
         uR"({"componentType":"NoteT","componentId":1,"children":[{"componentType":"ListT","componentId":2,"children":[)"_s +
             rich(3, "a") + uR"(],"outlineBlock":[)"_s + sub + u"]}]}"_s,
         9,
         true,
         {},
         u"Note:1[List:2[RichField:3]]"_s},
        {"an emptied list takes the quote that held only it",
         uR"({"componentType":"NoteT","componentId":1,"children":[{"componentType":"QuoteT","componentId":5,"children":[)"_s
         uR"({"componentType":"ListT","componentId":2,"children":[)"_s +
             rich(3, "a") + u"]}]},"_s + rich(4, "b") + u"]}"_s,
         3,
         true,
         {},
         u"Note:1[RichField:4]"_s},
    };
    for (const auto& c : cases) {
        auto note = parse(c.doc);
        ASSERT_TRUE(note) << c.name;
        // The recorder belongs to the fixture and lives through all rows, so without clearing it a
        // refusal from an earlier row would be counted again in a later one.
        toasts.toasts.clear();
        Component* target = nullptr;
        // A std::function rather than a plain lambda, since the search calls itself. It walks both
        // slots, because row "a sub-block goes whatever remains" targets a block that sits under
        // outlineBlock. Ids are unique within each document, so at most one block matches.
        std::function<void(Component*)> find = [&](Component* at) {
            if (at->componentId == c.remove) target = at;
            for (const QString& key : {note_keys::children, note_keys::outlineBlock})
                if (auto* list = at->slotList(key))
                    for (const auto& child : *list)
                        find(child.get());
        };
        find(note.get());
        ASSERT_TRUE(target) << c.name;
        // The target is a raw pointer into the tree and is not used after this call, as a
        // successful removal may end the block's life.
        EXPECT_EQ(delComponent(nullptr, target), c.removed) << c.name;
        EXPECT_EQ(shape(note.get()), c.after) << c.name;
        // An empty refusal means no toast at all; otherwise exactly one is expected, so a message
        // shown twice also fails.
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(toasts.toasts.empty()) << c.name;
        } else {
            ASSERT_EQ(toasts.toasts.size(), 1u) << c.name;
            EXPECT_EQ(toasts.toasts.front().text, c.refusal) << c.name;
        }
    }
}

// Inserts block 9 into a list that holds 3 and 4, then checks its place, its links back to the
// parent and how often the parent was told to rebuild.
TEST_F(NoteTree, InsertionsPlaceBlocksAndRebuildTheirParentOnlyInTheNoteEditor) {
    struct Case {
        const char* name;
        QString key;
        int index;
        EditingEnvironmentType environment;
        QString after;
        int rebuilds;
    };
    // Index -1 appends, while 7, beyond the two existing children, falls back to the front rather
    // than the end. The last row uses index 1 outside the note editor: the block still lands
    // between 3 and 4, but no rebuild follows.
    const Case cases[] = {
        {"appended to the content", note_keys::children, -1, EditingEnvironmentType::note,
         u"List:2[RichField:3,RichField:4,RichField:9]"_s, 1},
        {"put first", note_keys::children, 0, EditingEnvironmentType::note,
         u"List:2[RichField:9,RichField:3,RichField:4]"_s, 1},
        {"an index past the end puts it first", note_keys::children, 7, EditingEnvironmentType::note,
         u"List:2[RichField:9,RichField:3,RichField:4]"_s, 1},
        {"a first sub-block makes the list", note_keys::outlineBlock, -1, EditingEnvironmentType::note,
         u"List:2[RichField:3,RichField:4]{RichField:9}"_s, 1},
        {"elsewhere the parent is left alone", note_keys::children, 1, EditingEnvironmentType::other,
         u"List:2[RichField:3,RichField:9,RichField:4]"_s, 0},
    };
    for (const auto& c : cases) {
        EditingEnvironment::editingEnvironment = c.environment;
        auto note = parse(uR"({"componentType":"NoteT","componentId":1,"children":[{"componentType":"ListT",)"
                          uR"("componentId":2,"children":[)"_s +
                          rich(3, "a") + u","_s + rich(4, "b") + u"]}]}"_s);
        // A raw pointer, valid as long as the local note keeps the list alive.
        auto* list = note->children->front().get();
        int rebuilds = 0;
        // Listens on the list alone, the direct parent of the new block, so a rebuild of the note
        // itself would not be counted here.
        auto subscription = list->statusController.listen([&](ComponentStatus) { ++rebuilds; });
        auto block = std::make_shared<RichFieldTBlock>();
        block->componentId = 9;
        addComponent(nullptr, list, c.key, block, c.index);
        // Delivers whatever the insertion queued on the manual clock. Without it the count would
        // be read too early, and the row that expects 0 would prove nothing.
        clock.runPending();
        EXPECT_EQ(shape(list), c.after) << c.name;
        EXPECT_EQ(rebuilds, c.rebuilds) << c.name;
        // The parent link is a weak pointer, hence the lock. Both links matter: parentKey records
        // which of the parent's slots holds the block.
        EXPECT_EQ(block->parent.lock().get(), list) << c.name;
        EXPECT_EQ(block->parentKey, c.key) << c.name;
    }
}

// Takes the same layout as the first removal row, where the note editor refuses. Here the removal
// succeeds, and the emptied list is neither protected nor taken away.
TEST_F(NoteTree, OutsideTheNoteEditorRemovalsAskNoBlock) {
    EditingEnvironment::editingEnvironment = EditingEnvironmentType::other;
    auto note =
        parse(uR"({"componentType":"NoteT","componentId":1,"children":[{"componentType":"ListT","componentId":2,)"
              uR"("children":[)"_s +
              rich(3, "a") + uR"(],"outlineBlock":[)"_s + rich(9, "s") + u"]}]}"_s);
    auto* list = note->children->front().get();
    EXPECT_TRUE(delComponent(nullptr, list->slotList(note_keys::children)->front().get()));
    EXPECT_EQ(shape(note.get()), u"Note:1[List:2{RichField:9}]"_s) << "the emptied list stays";
}

// Checks the two counters that toJson works out while writing. Blocks are counted below the root,
// and words here equal the number of letters: "ab" and "cde" give 5.
TEST_F(NoteTree, WritingANoteCountsItsBlocksAndWords) {
    struct Case {
        const char* name;
        QString doc;
        int blocks, words;
    };
    const Case cases[] = {
        {"an empty note", uR"({"componentType":"NoteT","componentId":1})"_s, 0, 0},
        {"a list of two texts",
         uR"({"componentType":"NoteT","componentId":1,"children":[{"componentType":"ListT","componentId":2,"children":[)"_s +
             rich(3, "ab") + u","_s + rich(4, "cde") + u"]}]}"_s,
         3, 5},
        {"sub-blocks at any depth count",
         uR"({"componentType":"NoteT","componentId":1,"children":[)"_s + rich(2, "ab") +
             uR"(,{"componentType":"NoteLineT","componentId":3,"outlineBlock":[)"_s + rich(4, "xyz") + u"]}]}"_s,
         3, 5},
        {"the root's own sub-blocks are written after the counters",
         uR"({"componentType":"NoteT","componentId":1,"children":[)"_s + rich(2, "ab") + uR"(],"outlineBlock":[)"_s +
             rich(4, "xyz") + u"]}"_s,
         1, 2},
        {"stale counters are recomputed",
         uR"({"componentType":"NoteT","componentId":1,"wordsNumber":"77","blockNumber":9,"children":[)"_s +
             rich(2, "ab") + u"]}"_s,
         1, 2},
    };
    for (const auto& c : cases) {
        auto note = parse(c.doc);
        const Value out = note->toJson();
        EXPECT_EQ(out.get(u"blockNumber"), Value(c.blocks)) << c.name;
        EXPECT_EQ(out.get(u"wordsNumber"), Value(c.words)) << c.name;
    }
    // Compares the whole text for the empty note, which also fixes the key order and shows that
    // zero counters are written rather than left out.
    EXPECT_EQ(encoded(parse(cases[0].doc)->toJson()),
              uR"({"componentType":"NoteT","componentId":1,"wordsNumber":0,"blockNumber":0})"_s);
}

// Follows one note from stored text to blocks and back. On the way, numbers held as strings become
// numbers ("1700" to 1700, "0.5" to 0.5), the unknown alignment "middle" disappears, and keys
// without a value are not written. The counters come out as 6 blocks, ids 2 to 7, and 2 words for
// "hi".
TEST_F(NoteTree, AStoredNoteKeepsItsBlocksWithoutNullEntries) {
    const QString doc =
        uR"({"componentType":"NoteT","componentId":1,"componentAlias":"n","uuid":"u-1","createTime":"1700","children":[)"
        uR"({"componentType":"RichFieldT","componentId":2,"textAlign":"middle","data":[{"type":"text","data":"hi","bold":true}]},)"
        uR"({"componentType":"NoteCheckBoxT","componentId":3,"children":[{"componentType":"RichFieldT","componentId":4,"data":[]}]},)"
        uR"({"componentType":"NoteImageT","componentId":5,"widthFactor":"0.5","image":"AAAA"},)"
        uR"({"componentType":"NoteLineT","componentId":6},{"componentType":"ListT","componentId":7}]})"_s;
    auto note = parse(doc);
    const QString stored = encoded(note->toJson());
    EXPECT_EQ(
        stored,
        uR"({"componentType":"NoteT","componentId":1,"componentAlias":"n","children":[)"
        uR"({"componentType":"RichFieldT","componentId":2,"data":[{"type":"text","data":"hi","bold":true}]},)"
        uR"({"componentType":"NoteCheckBoxT","componentId":3,"children":[{"componentType":"RichFieldT","componentId":4,)"
        uR"("data":[]}]},)"
        uR"({"componentType":"NoteImageT","componentId":5,"image":"AAAA","widthFactor":0.5},)"
        uR"({"componentType":"NoteLineT","componentId":6},{"componentType":"ListT","componentId":7}],)"
        uR"("createTime":1700,"uuid":"u-1","wordsNumber":2,"blockNumber":6})"_s);
    // Read back, the stored note writes itself the same way.
    EXPECT_EQ(encoded(parse(stored)->toJson()), stored);

    // Children keep their document order, so index 3 is the line block with id 6 and index 1 the
    // check box with id 3.
    auto* line = dynamic_cast<NoteLineTBlock*>(note->children->at(3).get());
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->thickness || line->isFade || line->colors) << "absent keys read as null, not the defaults";
    auto* check = dynamic_cast<NoteCheckBoxTBlock*>(note->children->at(1).get());
    // Tests for presence, not for the ticked state: a key missing from the JSON must stay distinct
    // from a stored false.
    EXPECT_FALSE(check->check.has_value());
}

// Checks the key tables that the blocks publish, on newly made blocks with no JSON read into them.
TEST_F(NoteTree, KeyTablesAndDefaultSlots) {
    struct Case {
        std::shared_ptr<Component> block;
        QString defaultChildKey;
        bool ownSlot;
    };
    // Blocks with content of their own use children as default slot; text, image and line have
    // none and fall back to outlineBlock. The ownSlot flag must agree with that split.
    const Case cases[] = {
        {std::make_shared<NoteTBlock>(), u"children"_s, true},
        {std::make_shared<RichFieldTBlock>(), u"outlineBlock"_s, false},
        {std::make_shared<ListTBlock>(), u"children"_s, true},
        {std::make_shared<NoteCheckBoxTBlock>(), u"children"_s, true},
        {std::make_shared<QuoteTBlock>(), u"children"_s, true},
        {std::make_shared<NoteImageTBlock>(), u"outlineBlock"_s, false},
        {std::make_shared<NoteLineTBlock>(), u"outlineBlock"_s, false},
    };
    for (const auto& c : cases) {
        const auto type = c.block->componentType.toStdString();
        EXPECT_EQ(c.block->defaultChildKey(), c.defaultChildKey) << type;
        EXPECT_EQ(asNoteBlock(c.block.get())->hasChildAndNotOutlineBlock(), c.ownSlot) << type;
        for (const auto& [key, t] : c.block->getKeyValueType(ComponentKeyType::function))
            EXPECT_NE(key, note_keys::outlineBlock) << type;
        // The position matters as well as the presence: outlineBlock has to be the last entry of
        // the full table, after the block's own keys.
        EXPECT_EQ(c.block->getKeyValueType(ComponentKeyType::all).back(),
                  std::make_pair(note_keys::outlineBlock, ValueType::componentList))
            << type;
        EXPECT_EQ(c.block->getValueType(note_keys::outlineBlock), ValueType::componentList) << type;
        EXPECT_TRUE(c.block->getValue(note_keys::outlineBlock).isNull()) << type;
    }
    EXPECT_EQ(NoteImageTBlock().getKeyValueType(ComponentKeyType::widget),
              (KeyValueTypes{{u"outlineBlock"_s, u"List<Component>"_s}}));
    EXPECT_EQ(RichFieldTBlock().getKeyValueType(ComponentKeyType::function),
              (KeyValueTypes{{u"onChanged"_s, u"FunType"_s},
                             {u"onEditingComplete"_s, u"FunType"_s},
                             {u"onFocusChanged"_s, u"FunType"_s}}));
    EXPECT_EQ(NoteTBlock().getKeyValueType(ComponentKeyType::all).size(), 7u);
}

// Covers two ways of writing a field. setValue is strict about the type, while fromJson converts
// some values, so the same input can be refused by one and accepted by the other.
TEST_F(NoteTree, SetValueChecksTypesAndSubBlocksDoNotRebuild) {
    auto note = parse(uR"({"componentType":"NoteT","componentId":1,"children":[)"_s + rich(2, "ab") +
                      uR"(,{"componentType":"NoteImageT","componentId":3}]})"_s);
    auto* image = dynamic_cast<NoteImageTBlock*>(note->children->at(1).get());
    int rebuilds = 0;
    auto subscription = image->statusController.listen([&](ComponentStatus) { ++rebuilds; });

    // Passes a weak reference to the text block that the note already holds, so the note must stay
    // alive while the image's sub-blocks are used.
    image->setValue(note_keys::outlineBlock, Value::list({Value::weak(*note->children->at(0))}));
    clock.runPending();
    EXPECT_EQ(rebuilds, 0);
    EXPECT_EQ(image->outlineBlock->size(), 1u);
    EXPECT_TRUE(image->getValue(note_keys::outlineBlock).isList());
    // Two different refusals: a list whose entry is not a component, and a value that is not a
    // list.
    EXPECT_THROW(image->setValue(note_keys::outlineBlock, Value::list({Value(1)})), ComponentTypeError);
    EXPECT_THROW(image->setValue(note_keys::outlineBlock, Value(u"x"_s)), ComponentTypeError);
    EXPECT_EQ(image->outlineBlock->size(), 1u) << "a refused value leaves the block unchanged";

    image->setValue(u"widthFactor"_s, 0.25);
    EXPECT_EQ(image->widthFactor, 0.25);
    // The integer 1 is refused for a floating-point field, although 0.25 was taken just above.
    // Reading JSON is more lenient: thickness 1 further down becomes 1.0.
    EXPECT_THROW(image->setValue(u"widthFactor"_s, 1), ComponentTypeError);
    EXPECT_THROW(image->setValue(u"image"_s, 1), ComponentTypeError);
    EXPECT_THROW(note->setValue(u"createTime"_s, u"12"_s), ComponentTypeError);
    note->setValue(u"createTime"_s, 12);
    EXPECT_EQ(note->createTime, 12);
    image->setValue(u"nothing"_s, 1);
    clock.runPending();
    // Two accepted writes to the image, widthFactor and the unknown key, come before this single
    // run of the clock and give one rebuild in total. The refused writes add none.
    EXPECT_EQ(rebuilds, 1) << "keys rebuild, also one the block lacks";

    auto fromJson = std::make_shared<NoteTBlock>();
    // The string "12" is converted to 12, while 12.5 is no whole number and reads as null instead
    // of being rounded. A uuid of the wrong type throws.
    fromJson->fromJson(json(R"({"componentType":"NoteT","createTime":"12","lastEditTime":12.5,"blockNumber":3})"));
    EXPECT_EQ(fromJson->createTime, 12);
    EXPECT_FALSE(fromJson->lastEditTime.has_value());
    EXPECT_THROW(fromJson->fromJson(json(R"({"uuid":5})")), ComponentTypeError);
    auto line = std::make_shared<NoteLineTBlock>();
    // The colour 4294901760 is 0xFFFF0000, which does not fit a signed 32-bit integer, so it has
    // to be read through a wider or unsigned type.
    line->fromJson(json(R"({"thickness":1,"isFade":false,"colors":4294901760})"));
    EXPECT_EQ(line->thickness, 1.0);
    EXPECT_EQ(line->colors, (kit::Color{0xFFFF0000}));
    EXPECT_THROW(line->fromJson(json(R"({"colors":"red"})")), ComponentTypeError);
}

// Clones a list that has content, a sub-block and an alias, first into the same note and then
// without a parent.
TEST_F(NoteTree, ClonesCopyContentAndSubBlocksAndRecordTheirSource) {
    auto app = std::make_shared<AppT>();
    auto note =
        parse(uR"({"componentType":"NoteT","componentId":1,"children":[{"componentType":"ListT","componentId":2,)"
              uR"("componentAlias":"items","children":[)"_s +
              rich(3, "a") + u","_s + rich(4, "b") + uR"(],"outlineBlock":[)"_s + rich(5, "s") + u"]}]}"_s);
    auto* list = note->children->front().get();
    CloneMap map;
    // Passing the note, its children key and -1 appends the copy to the note's content, which is
    // why the shape then contains "List" twice.
    auto copy = list->clone(note.get(), note_keys::children, -1, map);
    EXPECT_EQ(shape(note.get()).count(u"List"_s), 2);
    EXPECT_EQ(copy->slotList(note_keys::children)->size(), 2u);
    ASSERT_TRUE(asNoteBlock(copy.get())->outlineBlock);
    EXPECT_EQ(asNoteBlock(copy.get())->outlineBlock->size(), 1u) << "sub-blocks are copied with their block";
    // The map leads from the source's names to its copy, under "cpe" followed by the id and also
    // under the alias, so either one finds the copy.
    EXPECT_EQ(map.get(u"cpe2"_s), copy);
    EXPECT_EQ(map.get(u"items"_s), copy);
    EXPECT_EQ(copy->targetCpe.lock().get(), list);
    // The original list counts 4 blocks, itself and ids 3, 4 and 5, and its copy another 4.
    EXPECT_EQ(note->toJson().get(u"blockNumber"), Value(8)) << "copies count into the note that holds them";

    // A copy of a copy points to the first block.
    CloneMap second;
    // With a null parent the copy joins no tree, and the fresh map keeps its entries apart from
    // those of the first clone, which uses the same key.
    auto again = copy->clone(nullptr, {}, -1, second);
    EXPECT_EQ(again->targetCpe.lock().get(), list);
    EXPECT_EQ(second.get(u"cpe2"_s), again);
}

// A text block has its current text in the controller and the spans it was last given. This test
// pins down which of the two each operation uses.
TEST_F(NoteTree, RichFieldBlockReadsWritesAndCopiesItsCurrentSpans) {
    auto note = parse(uR"({"componentType":"NoteT","componentId":1,"children":[)"
                      uR"({"componentType":"RichFieldT","componentId":2,"componentAlias":"p","textAlign":"center",)"
                      uR"("data":[{"type":"text","data":"hello"}]}]})"_s);
    auto* block = dynamic_cast<RichFieldTBlock*>(note->children->front().get());
    ASSERT_TRUE(block);
    EXPECT_EQ(block->textAlign, kit::TextAlign::center);
    // Imitates typing. The controller's text and its parsed spans are separate, so both are
    // changed to keep them in step.
    block->controller->setText(u"hello!"_s);
    block->controller->richData.parseData.data.front().data = u"hello!"_s;

    // getValue still returns the spans that were set, "hello", whereas toJson on the next line
    // writes the current ones, "hello!".
    EXPECT_EQ(encoded(block->getValue(u"data"_s)), uR"([{"type":"text","data":"hello"}])"_s);
    EXPECT_EQ(encoded(block->toJson().get(u"data")), uR"([{"type":"text","data":"hello!"}])"_s);
    CloneMap map;
    auto copy = std::static_pointer_cast<RichFieldTBlock>(block->clone(nullptr, {}, -1, map));
    EXPECT_EQ(copy->controller->text(), u"hello!"_s);
    EXPECT_EQ(copy->textAlign, kit::TextAlign::center);
    EXPECT_EQ(map.get(u"p"_s), copy);

    // With true as second argument the returned block has no id, though the JSON it was read from
    // contains one, while the edited text is carried over.
    auto viaJson = std::static_pointer_cast<RichFieldTBlock>(block->fromJson(block->toJson(), true));
    EXPECT_FALSE(viaJson->componentId.has_value());
    EXPECT_EQ(viaJson->controller->text(), u"hello!"_s);

    // A script's new spans are the text from then on.
    block->setValue(u"data"_s, json(R"([{"type":"text","data":"new"}])"));
    EXPECT_EQ(block->controller->text(), u"new"_s);
    EXPECT_EQ(encoded(block->toJson().get(u"data")), uR"([{"type":"text","data":"new"}])"_s);
    EXPECT_THROW(block->setValue(u"data"_s, Value(u"text"_s)), ComponentTypeError);
    EXPECT_THROW(block->setValue(u"readOnly"_s, Value(1)), ComponentTypeError);

    // Data that is no list of spans refuses the block, and the factory leaves it out.
    for (const char* bad :
         {R"({"componentType":"RichFieldT"})", R"({"componentType":"RichFieldT","data":"x"})",
          R"({"componentType":"RichFieldT","data":[1]})", R"({"componentType":"RichFieldT","data":[{"size":14}]})"})
        EXPECT_THROW(std::make_shared<RichFieldTBlock>()->fromJson(json(bad)), ComponentTypeError) << bad;

    // A block that never read any data still writes one text span, with its style keys as null;
    // appTrim then removes these and leaves only the type.
    auto fresh = std::make_shared<RichFieldTBlock>();
    EXPECT_EQ(encoded(fresh->toJson().get(u"data")),
              uR"([{"type":"text","color":null,"bgColor":null,"bold":null,"italic":null,"underLine":null,)"
              uR"("throughLine":null,"overLine":null,"family":null,"size":null}])"_s);
    EXPECT_EQ(encoded(appTrim(fresh->toJson().get(u"data"))), uR"([{"type":"text"}])"_s);
    auto middle = std::make_shared<RichFieldTBlock>();
    middle->fromJson(json(R"({"textAlign":"middle","data":[]})"));
    EXPECT_FALSE(middle->textAlign.has_value());
}

// Calls the block's methods by name, as a script would, on a text of ten characters.
TEST_F(NoteTree, RichFieldScriptMethods) {
    auto block = std::make_shared<RichFieldTBlock>();
    block->fromJson(json(R"({"data":[{"type":"text","data":"0123456789"}]})"));
    const ExtendedMethodList methods = block->getExtendedMethodList();
    ASSERT_TRUE(methods.contains(u"update"_s) && methods.contains(u"getApp"_s));
    auto call = [&](const char16_t* name, std::vector<Value> args = {}) {
        return methods.value(QString::fromUtf16(name)).fun->call(args, nullptr);
    };
    // Before any selection both ends are -1, which is also a result a caller of getOffset must be
    // ready for.
    EXPECT_EQ(encoded(call(u"getOffset")), uR"({"base":-1,"extent":-1})"_s) << "no selection yet";
    struct Case {
        std::vector<Value> args;
        int base, extent;
    };
    // Without arguments the selection runs from 0 to the end, 10. An extent of 100 or of -1 also
    // becomes 10, and 7 with 3 keeps its order, so base may be greater than extent.
    const Case cases[] = {{{}, 0, 10},
                          {{Value(2)}, 2, 10},
                          {{Value(2), Value(100)}, 2, 10},
                          {{Value(7), Value(3)}, 7, 3},
                          {{Value(1), Value(-1)}, 1, 10}};
    for (const auto& c : cases) {
        call(u"select", c.args);
        EXPECT_EQ(encoded(call(u"getOffset")), encoded(Value::map({{u"base"_s, c.base}, {u"extent"_s, c.extent}})))
            << c.args.size();
    }
    int rebuilds = 0;
    auto subscription = block->statusController.listen([&](ComponentStatus) { ++rebuilds; });
    // A number is no function, yet this key does not throw as data and readOnly do: the write
    // still causes a rebuild, and the key reads back as null.
    block->setValue(u"onChanged"_s, Value(1));
    clock.runPending();
    EXPECT_EQ(rebuilds, 1);
    EXPECT_TRUE(block->getValue(u"onChanged"_s).isNull());
}

} // namespace
