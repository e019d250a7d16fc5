// The multimedia editor's document and its block list: the conformance row, the copies it makes of its lists, and
// what the block actions, uploads and cloud deletes do to the list, against scripted answers.
#include "ComponentConformance.h"

#include "base/Async.h"
#include "base/Clock.h"
#include "base/Json.h"
#include "component/ComponentFamilies.h"
#include "component/middleWidget/MultiMediaBlocks.h"
#include "engine/ComponentTypeError.h"
#include "engine/ComponentTypeTable.h"
#include "support/RunTask.h"

#include <deque>

using namespace Qt::Literals::StringLiterals;
using base::Value;
using media_blocks::Kind;

namespace {

// The full document mixes blocks on purpose: one has an extra note key and one has its type id as
// the text "1", which kindOf does not recognise. The editor's document therefore has to carry list
// content that the block functions would not handle.
std::vector<ConformanceRow> mediaEditorRows() {
    return {
        {.type = u"MultiMediaEditorT"_s,
         .palette =
             uR"({"componentType":"MultiMediaEditorT","componentId":null,"componentAlias":null,"dataList":null,"previewMode":false,"nestedScroll":true,"quickTagInput":["今日特价","今日上新","店长推荐"],"editBigImage":true,"editSmallImage":true,"editVideo":true,"editText":true,"editTag":true})"_s,
         .absent =
             uR"({"componentType":"MultiMediaEditorT","componentId":null,"componentAlias":null,"dataList":null,"previewMode":null,"nestedScroll":null,"quickTagInput":null,"editBigImage":null,"editSmallImage":null,"editVideo":null,"editText":null,"editTag":null})"_s,
         .wrongKey = u"previewMode"_s,
         .wrongValue = uR"("yes")"_s,
         .rightKey = u"dataList"_s,
         .rightValue = uR"([{"multimedia_type_id":4,"text":[{"text":"新品到店"}]}])"_s,
         .full =
             uR"({"componentType":"MultiMediaEditorT","componentId":1,"componentAlias":"story","dataList":[{"multimedia_type_id":1,"image":[{"image":"https://example.com/a.png"}]},{"multimedia_type_id":5,"tag":[{"tag":"今日特价"}],"note":"kept"},{"multimedia_type_id":"1"}],"previewMode":true,"nestedScroll":false,"quickTagInput":["热卖"],"editBigImage":false,"editSmallImage":true,"editVideo":false,"editText":true,"editTag":false})"_s},
    };
}

} // namespace

// The prefix MediaEditor keeps these instances apart from the Media ones of the same suite.
INSTANTIATE_TEST_SUITE_P(MediaEditor, ComponentConformance, ::testing::ValuesIn(mediaEditorRows()), conformanceName);

// Two kinds of comparison are used throughout: identical asks whether two values are the same list
// object, while comparing the encoded JSON asks whether the contents match. A copy has to fail the
// first and pass the second.
TEST(MultiMediaEditorDocument, ListsAreCopiedAcrossDocumentsButSharedWithScripts) {
    // Runs before parseJson, which has just the componentType text to find the component's type
    // by.
    registerComponentFamilies();
    const Value doc = base::jsonDecode(
        uR"({"componentType":"MultiMediaEditorT","componentId":3,"dataList":[{"multimedia_type_id":4}],"quickTagInput":["热卖"]})"_s);
    const ComponentRef editor = Component::parseJson(nullptr, doc, nullptr, {});
    ASSERT_TRUE(editor);
    // Kept as the reference for the checks below: it is the list the editor holds before a script
    // replaces it.
    const Value read = editor->getValue(u"dataList"_s);
    EXPECT_FALSE(read.identical(doc.get(u"dataList"_s))) << "the document keeps its own list";
    EXPECT_FALSE(editor->toJson().get(u"dataList"_s).identical(read)) << "a written document holds a copy";
    EXPECT_FALSE(editor->getValue(u"quickTagInput"_s).identical(doc.get(u"quickTagInput"_s)));

    CloneMap clones;
    const ComponentRef copy = editor->clone(nullptr, {}, -1, clones);
    // Both checks are needed. The first would pass for a wrong or empty list, the second for a
    // list shared by the two editors.
    EXPECT_FALSE(copy->getValue(u"dataList"_s).identical(read));
    EXPECT_EQ(base::jsonEncode(copy->getValue(u"dataList"_s)), base::jsonEncode(read));

    // A script's list is stored as it is, and edits of it show in the next document.
    const Value mine = base::jsonDecode(uR"([{"multimedia_type_id":2}])"_s);
    editor->setValue(u"dataList"_s, mine);
    EXPECT_TRUE(editor->getValue(u"dataList"_s).identical(mine));
    // The append goes through the script's own handle after setValue. The editor is not told about
    // it, so the second block can reach the next document only if the stored list is this same
    // object.
    mine.asList()->append(base::jsonDecode(uR"({"multimedia_type_id":3})"_s));
    EXPECT_EQ(base::jsonEncode(editor->toJson().get(u"dataList"_s)),
              uR"([{"multimedia_type_id":2},{"multimedia_type_id":3}])"_s);

    // Any value passes for the two lists; the seven switches take booleans only.
    editor->setValue(u"quickTagInput"_s, Value(u"not a list"_s));
    // A string under a list property comes back unchanged, so code that reads these properties
    // can't assume it gets a list.
    EXPECT_EQ(editor->getValue(u"quickTagInput"_s).toString(), u"not a list"_s);
    for (const QString& key : {u"previewMode"_s, u"nestedScroll"_s, u"editBigImage"_s, u"editSmallImage"_s,
                               u"editVideo"_s, u"editText"_s, u"editTag"_s}) {
        // The number 1 is not converted to true but refused with an exception. The same key then
        // takes a real boolean, which shows that the refusal was about the type and not about the
        // key.
        EXPECT_THROW(editor->setValue(key, Value(1)), ComponentTypeError) << key.toStdString();
        editor->setValue(key, Value(false));
        EXPECT_FALSE(editor->getValue(key).toBool(true)) << key.toStdString();
    }
    EXPECT_TRUE(editor->getKeyValueType(ComponentKeyType::widget).empty());
    EXPECT_TRUE(editor->getKeyValueType(ComponentKeyType::function).empty());
    // Nine is the two lists plus the seven switches. A property added to the editor changes this
    // count.
    EXPECT_EQ(editor->getKeyValueType(ComponentKeyType::all).size(), 9u);
    // The type name dynamic goes with the lists taking any value above, as bool goes with the
    // switches refusing a number.
    EXPECT_EQ(editor->getValueType(u"dataList"_s), u"dynamic"_s);
    EXPECT_EQ(editor->getValueType(u"editTag"_s), u"bool"_s);
}

// A block is recognised by a numeric multimedia_type_id with a whole value from 1 to 5. The number
// 2.0 counts as 2, while 1.5, the text "1", null, a missing key and a block that is not a map give
// no kind instead of an error.
TEST(MediaBlocks, KindsOfBlocks) {
    struct Case {
        QString block;
        // Empty means that the block is of no known kind, which callers have to check before they
        // use the value.
        std::optional<Kind> kind;
    };
    const Case cases[] = {
        {uR"({"multimedia_type_id":1})"_s, Kind::bigImages},
        {uR"({"multimedia_type_id":2.0})"_s, Kind::smallImages},
        {uR"({"multimedia_type_id":3,"video":[]})"_s, Kind::videos},
        {uR"({"multimedia_type_id":4})"_s, Kind::texts},
        {uR"({"multimedia_type_id":5})"_s, Kind::tags},
        {uR"({"multimedia_type_id":6})"_s, std::nullopt},
        {uR"({"multimedia_type_id":0})"_s, std::nullopt},
        {uR"({"multimedia_type_id":1.5})"_s, std::nullopt},
        {uR"({"multimedia_type_id":"1"})"_s, std::nullopt},
        {uR"({"multimedia_type_id":null})"_s, std::nullopt},
        {uR"({})"_s, std::nullopt},
        {uR"([1])"_s, std::nullopt},
        {uR"("block")"_s, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(media_blocks::kindOf(base::jsonDecode(c.block)), c.kind) << c.block.toStdString();
}

// Moves take the block itself, not its index, and change the list in place. Moving c up in abcd
// swaps it with b and gives acbd; moving d to the top shifts the other three and gives dabc. A
// move past either end leaves the order alone and returns false.
TEST(MediaBlocks, MovesAndInsertions) {
    enum class Op { up, down, top };
    struct Case {
        Op op;
        int block;
        QString order;
        bool changed;
    };
    const Case cases[] = {
        {Op::up, 0, u"abcd"_s, false},  {Op::up, 2, u"acbd"_s, true},   {Op::down, 3, u"abcd"_s, false},
        {Op::down, 1, u"acbd"_s, true}, {Op::top, 0, u"abcd"_s, false}, {Op::top, 3, u"dabc"_s, true},
    };
    for (const auto& c : cases) {
        // Built anew for each case, because the move under test reorders the list.
        const Value list = Value::list();
        std::vector<Value> blocks;
        for (const char* name : {"a", "b", "c", "d"}) {
            // The four blocks share one type id, so the extra key n is what tells them apart when
            // the order is read back.
            blocks.push_back(Value::map(
                {{Value(u"multimedia_type_id"_s), Value(4)}, {Value(u"n"_s), Value(QString::fromLatin1(name))}}));
            list.asList()->append(blocks.back());
        }
        const Value& block = blocks[std::size_t(c.block)];
        // Asked before the move, while the block is still at the index the case names; afterwards
        // the answers would be about its new place.
        EXPECT_EQ(media_blocks::canMoveUp(list, block), c.block != 0);
        EXPECT_EQ(media_blocks::canMoveDown(list, block), c.block != 3);
        const bool changed = c.op == Op::up     ? media_blocks::moveUp(list, block)
                             : c.op == Op::down ? media_blocks::moveDown(list, block)
                                                : media_blocks::moveToTop(list, block);
        QString order;
        for (const Value& b : *list.asList())
            order += b.get(u"n"_s).toString();
        EXPECT_EQ(order, c.order) << int(c.op) << " of block " << c.block;
        EXPECT_EQ(changed, c.changed);
    }

    const Value list =
        base::jsonDecode(uR"([{"multimedia_type_id":1},{"multimedia_type_id":2},{"multimedia_type_id":3}])"_s);
    // Taken before the insertions, so that the last check can follow this block as its index
    // changes.
    const Value old = list.at(2);
    // Index 2 puts the tag block before the one that was there. No index, or one past the end such
    // as 99, appends, so both text blocks land last. A new block holds nothing but its type id;
    // its item list comes with the first item.
    media_blocks::insertBlock(list, media_blocks::newBlock(Kind::tags), 2);
    media_blocks::insertBlock(list, media_blocks::newBlock(Kind::texts), std::nullopt);
    media_blocks::insertBlock(list, media_blocks::newBlock(Kind::texts), 99);
    EXPECT_EQ(
        base::jsonEncode(list),
        uR"([{"multimedia_type_id":1},{"multimedia_type_id":2},{"multimedia_type_id":5},{"multimedia_type_id":3},{"multimedia_type_id":4},{"multimedia_type_id":4}])"_s);
    // One of the three insertions went in front of the block, which moves it from 2 to 3.
    EXPECT_EQ(media_blocks::indexOf(list, old), 3);
}

// An item is a map whose single key has the same name as the list key, as in
// "text":[{"text":"x"}]. A missing or null list is created first, and an existing one grows at its
// end while foreign keys on the block and its items survive. Anything else under the key makes
// appendItem return false and change nothing.
TEST(MediaBlocks, ItemsAreAppendedWhereTheListCanTakeThem) {
    struct Case {
        QString block;
        Kind kind;
        bool appended;
        QString after;
    };
    const Case cases[] = {
        {uR"({"multimedia_type_id":4})"_s, Kind::texts, true, uR"({"multimedia_type_id":4,"text":[{"text":"x"}]})"_s},
        {uR"({"multimedia_type_id":4,"text":null})"_s, Kind::texts, true,
         uR"({"multimedia_type_id":4,"text":[{"text":"x"}]})"_s},
        {uR"({"multimedia_type_id":5,"tag":[{"tag":"a","mine":1}],"k":true})"_s, Kind::tags, true,
         uR"({"multimedia_type_id":5,"tag":[{"tag":"a","mine":1},{"tag":"x"}],"k":true})"_s},
        // Something else under the list key is the script's: left alone.
        {uR"({"multimedia_type_id":4,"text":"draft"})"_s, Kind::texts, false,
         uR"({"multimedia_type_id":4,"text":"draft"})"_s},
    };
    for (const auto& c : cases) {
        const Value block = base::jsonDecode(c.block);
        EXPECT_EQ(media_blocks::appendItem(block, c.kind, u"x"_s), c.appended) << c.block.toStdString();
        EXPECT_EQ(base::jsonEncode(block), c.after);
    }
}

namespace {

// Answers of the outside world, in order, and what the operations asked of it.
struct ScriptedWorld {
    // Answers are used up from the front. Once the queue is empty a question gets a null string,
    // the same as a dialog that went away without an answer.
    std::deque<QString> confirmAnswers;
    // An empty queue means success here, unlike the two string queues, so a test has to script its
    // failures.
    std::deque<bool> delAnswers;
    // An empty string stands for a failed upload, and so does an exhausted queue.
    std::deque<QString> putAnswers;
    // Handed out whole on every pick and not used up. A test that wants a cancelled picker has to
    // clear it.
    std::vector<platform::PickedFile> picked;
    std::vector<QString> asked;
    // The flag is the quiet argument: true when the caller shows progress for the whole block,
    // false when the delete should show its own.
    std::vector<std::pair<QString, bool>> dels;
    std::vector<QString> puts;
    std::vector<platform::FileKind> picks;
    std::vector<double> progress;
    int closed = 0;
    std::vector<QString> toasts;

    // The hooks capture this, so the world must outlive the operations and any task still running
    // on them. These coroutines never wait, so their answers are ready as soon as they are called,
    // and each call is recorded before it is answered.
    std::shared_ptr<media_blocks::Operations> operations() {
        media_blocks::Hooks h;
        h.confirm = [this](QString message) -> QCoro::Task<QString> {
            asked.push_back(message);
            // The emptiness check comes first because front on an empty deque is undefined, and
            // the answer is copied out before pop_front destroys it.
            QString answer = confirmAnswers.empty() ? QString() : confirmAnswers.front();
            if (!confirmAnswers.empty()) confirmAnswers.pop_front();
            co_return answer;
        };
        h.del = [this](QString url, bool quiet) -> QCoro::Task<bool> {
            dels.emplace_back(url, quiet);
            const bool ok = delAnswers.empty() || delAnswers.front();
            if (!delAnswers.empty()) delAnswers.pop_front();
            co_return ok;
        };
        h.put = [this](Value content, QString name, std::int64_t) -> QCoro::Task<QString> {
            EXPECT_TRUE(content.isObject()) << "files go as streams";
            puts.push_back(name);
            QString answer = putAnswers.empty() ? QString() : putAnswers.front();
            if (!putAnswers.empty()) putAnswers.pop_front();
            co_return answer;
        };
        h.pick = [this](platform::FileKind kind) -> QCoro::Task<std::vector<platform::PickedFile>> {
            picks.push_back(kind);
            co_return picked;
        };
        // Opening leaves no record of its own; tests see it through the values passed to set and
        // the count of close calls.
        h.openProgress = [this] {
            return media_blocks::Progress{.set = [this](double v) { progress.push_back(v); },
                                          .close = [this] { ++closed; }};
        };
        h.redToast = [this](QString text) { toasts.push_back(text); };
        return std::make_shared<media_blocks::Operations>(std::move(h));
    }
};

// Drives the task until it ends and returns its result. It must not be given a task that waits for
// something the test completes later, since the test would not get that far.
bool finish(QCoro::Task<bool> task) {
    return testing_support::runTask(std::move(task));
}

} // namespace

// A block without stored files goes at once, with no question and no cloud call. One with files
// needs the answer 确定; a cancel or a vanished dialog leaves it whole. Then the files are deleted
// one by one, and the block leaves the list if none failed.
TEST(MediaBlocks, DeletingABlock) {
    const QString question = u"该条媒体资源已经存储至云端，确定删除吗?"_s;
    struct Case {
        QString name;
        QString block;
        std::vector<QString> confirm;
        // One answer per file of the block, in list order; empty where no cloud delete is
        // expected.
        std::vector<bool> dels;
        // The block afterwards, or "" when it is gone.
        QString remains;
        bool asked;
        // The share of files handled after each delete, whether it worked or not. Empty means that
        // no progress display is expected at all.
        std::vector<double> progress;
        std::vector<QString> toasts;
    };
    // In the last case a and c are deleted and b fails. The third file is still tried, progress
    // runs 1/3, 2/3, 1, and the block stays with b and its key x, so that the user can try again.
    // A single toast reports the failure.
    const Case cases[] = {
        {u"empty image block"_s, uR"({"multimedia_type_id":1})"_s, {}, {}, QString(), false, {}, {}},
        {u"image block with an empty list"_s,
         uR"({"multimedia_type_id":2,"image":[]})"_s,
         {},
         {},
         QString(),
         false,
         {},
         {}},
        {u"text block"_s, uR"({"multimedia_type_id":4,"text":[{"text":"a"}]})"_s, {}, {}, QString(), false, {}, {}},
        {u"tag block"_s, uR"({"multimedia_type_id":5,"tag":[{"tag":"a"}]})"_s, {}, {}, QString(), false, {}, {}},
        {u"cancelled"_s,
         uR"({"multimedia_type_id":3,"video":[{"video":"v1"}]})"_s,
         {u"取消"_s},
         {},
         uR"({"multimedia_type_id":3,"video":[{"video":"v1"}]})"_s,
         true,
         {},
         {}},
        {u"dialog gone"_s,
         uR"({"multimedia_type_id":3,"video":[{"video":"v1"}]})"_s,
         {QString()},
         {},
         uR"({"multimedia_type_id":3,"video":[{"video":"v1"}]})"_s,
         true,
         {},
         {}},
        {u"all deleted"_s,
         uR"({"multimedia_type_id":1,"image":[{"image":"a"},{"image":"b"}]})"_s,
         {u"确定"_s},
         {true, true},
         QString(),
         true,
         {0.5, 1.0},
         {}},
        {u"second of three fails"_s,
         uR"({"multimedia_type_id":1,"image":[{"image":"a"},{"image":"b"},{"image":"c"}],"x":1})"_s,
         {u"确定"_s},
         {true, false, true},
         uR"({"multimedia_type_id":1,"image":[{"image":"b"}],"x":1})"_s,
         true,
         {1.0 / 3, 2.0 / 3, 1.0},
         {u"删除子条目失败"_s}},
    };
    for (const auto& c : cases) {
        ScriptedWorld world;
        world.confirmAnswers.assign(c.confirm.begin(), c.confirm.end());
        world.delAnswers.assign(c.dels.begin(), c.dels.end());
        const Value block = base::jsonDecode(c.block);
        // The text block in front is a bystander: it must survive, so a removed block leaves size
        // 1 and a kept one is found at index 1.
        const Value list = Value::list({base::jsonDecode(uR"({"multimedia_type_id":4})"_s), block});
        finish(media_blocks::Operations::deleteBlock(world.operations(), list, block));
        const auto where = c.name.toStdString();
        if (c.remains.isEmpty()) {
            EXPECT_EQ(list.asList()->size(), 1) << where;
        } else {
            ASSERT_EQ(list.asList()->size(), 2) << where;
            EXPECT_EQ(base::jsonEncode(list.at(1)), c.remains) << where;
        }
        EXPECT_EQ(world.asked, c.asked ? std::vector<QString>{question} : std::vector<QString>{}) << where;
        // Must stop the test on a mismatch, because the loop below indexes both vectors by the
        // expected size.
        ASSERT_EQ(world.progress.size(), c.progress.size()) << where;
        for (std::size_t i = 0; i < c.progress.size(); ++i)
            EXPECT_DOUBLE_EQ(world.progress[i], c.progress[i]) << where;
        // The display closes once when deleting had begun, after a failure too, and is never
        // closed where it was not opened.
        EXPECT_EQ(world.closed, c.progress.empty() ? 0 : 1) << where;
        EXPECT_EQ(world.toasts, c.toasts) << where;
        EXPECT_EQ(world.dels.size(), c.dels.size()) << where;
        for (const auto& [url, quiet] : world.dels)
            EXPECT_TRUE(quiet) << where << ": the block's indicator stands for all";
    }
}

// The item leaves the block's list after the cloud delete has succeeded. On failure it stays, so
// the list still names a file that exists, and the toast's wording follows the kind: 图片 for the
// image block, 视频 for the video block.
TEST(MediaBlocks, DeletingOneFile) {
    struct Case {
        QString block;
        bool answer;
        QString after;
        std::vector<QString> toasts;
    };
    const Case cases[] = {
        {uR"({"multimedia_type_id":1,"image":[{"image":"a"},{"image":"b"}]})"_s,
         true,
         uR"({"multimedia_type_id":1,"image":[{"image":"b"}]})"_s,
         {}},
        {uR"({"multimedia_type_id":2,"image":[{"image":"a"}]})"_s,
         false,
         uR"({"multimedia_type_id":2,"image":[{"image":"a"}]})"_s,
         {u"删除图片失败"_s}},
        {uR"({"multimedia_type_id":3,"video":[{"video":"a"}]})"_s,
         false,
         uR"({"multimedia_type_id":3,"video":[{"video":"a"}]})"_s,
         {u"删除视频失败"_s}},
    };
    for (const auto& c : cases) {
        ScriptedWorld world;
        world.delAnswers = {c.answer};
        const Value block = base::jsonDecode(c.block);
        // Dereferenced unchecked, which holds because the cases use the type ids 1 to 3.
        const Kind kind = *media_blocks::kindOf(block);
        // Read from the block itself, so the operation gets the very item that is in the list and
        // not an equal copy.
        const Value item = block.get(media_blocks::listKeyOf(kind)).at(0);
        EXPECT_EQ(finish(media_blocks::Operations::deleteFileItem(world.operations(), block, item)), c.answer);
        EXPECT_EQ(base::jsonEncode(block), c.after);
        EXPECT_EQ(world.toasts, c.toasts);
        ASSERT_EQ(world.dels.size(), 1u);
        EXPECT_EQ(world.dels[0], std::make_pair(u"a"_s, false)) << "one file: the delete shows its own indicator";
    }
}

// Files are uploaded in the order picked, and each returned address becomes an item. The result is
// true even when one upload fails or nothing was picked; false is kept for a block that can't take
// files.
TEST(MediaBlocks, AddingFilesUploadsEachInTurn) {
    base::ManualClock clock;
    // The manual clock stays in force until the end of the test, so the time inside the upload
    // names can be computed here exactly.
    base::ClockOverride useClock(clock);
    ScriptedWorld world;
    world.picked = {{.name = u"a b#1.png"_s, .path = u"/tmp/none-a"_s, .data = std::nullopt, .size = 3},
                    {.name = u"c.png"_s, .path = u"/tmp/none-c"_s, .data = std::nullopt, .size = 4},
                    {.name = u"d.png"_s, .path = u"/tmp/none-d"_s, .data = std::nullopt, .size = 5}};
    // The second upload fails. The third must still go to d.png, which shows that a failure does
    // not end the run.
    world.putAnswers = {u"https://bucket/a"_s, QString(), u"https://bucket/d"_s};
    const Value images = base::jsonDecode(uR"({"multimedia_type_id":2})"_s);
    auto ops = world.operations();
    EXPECT_TRUE(finish(media_blocks::Operations::addFiles(ops, images)));
    const QString now = QString::number(clock.nowMs());
    // A stored name is the time in milliseconds, an underscore and the file's own name, with the
    // space and the # left as they are. The failed file shows up too, because put was called for
    // it.
    EXPECT_EQ(world.puts, (std::vector<QString>{now + u"_a b#1.png"_s, now + u"_c.png"_s, now + u"_d.png"_s}));
    EXPECT_EQ(base::jsonEncode(images),
              uR"({"multimedia_type_id":2,"image":[{"image":"https://bucket/a"},{"image":"https://bucket/d"}]})"_s)
        << "a failed upload skips its file";
    EXPECT_EQ(world.picks, std::vector<platform::FileKind>{platform::FileKind::Image});

    world.picked.clear();
    const Value videos = base::jsonDecode(uR"({"multimedia_type_id":3})"_s);
    EXPECT_TRUE(finish(media_blocks::Operations::addFiles(ops, videos)));
    EXPECT_EQ(world.picks.back(), platform::FileKind::Video);
    // The block also gets no empty image or video list: the key is created with the first item.
    EXPECT_EQ(base::jsonEncode(videos), uR"({"multimedia_type_id":3})"_s) << "a cancelled picker adds nothing";

    // A list key that holds something else never gets a file: it would be stored for nothing.
    const Value odd = base::jsonDecode(uR"({"multimedia_type_id":1,"image":"x"})"_s);
    EXPECT_FALSE(finish(media_blocks::Operations::addFiles(ops, odd)));
    // Still the two picks from before, so the refusal came ahead of the picker and the user was
    // not asked for files in vain.
    EXPECT_EQ(world.picks.size(), 2u);
}

TEST(MediaBlocks, OneCloudOperationAtATimePerBlock) {
    // An upload that waits for its answer: meanwhile the block can be neither deleted nor given more files.
    ScriptedWorld world;
    // Copies share one state: the hook waits on its copy, and completing this one wakes it.
    base::Completer<QString> answer;
    media_blocks::Hooks h;
    auto ops0 = world.operations();
    // The copied hooks still record into world; just put is replaced by one that can be held open.
    h = ops0->hooks();
    h.put = [answer](Value, QString, std::int64_t) -> QCoro::Task<QString> { co_return co_await answer; };
    // Busy blocks are tracked per Operations object, so the calls below must all go through this
    // one. It also has to outlive the upload, because the suspended put coroutine reads its
    // captured completer from the hook stored here.
    auto ops = std::make_shared<media_blocks::Operations>(h);
    world.picked = {{.name = u"a.png"_s, .path = u"/tmp/none-a"_s, .data = std::nullopt, .size = 1}};
    const Value block = base::jsonDecode(uR"({"multimedia_type_id":1})"_s);
    const Value list = Value::list({block});
    // The task starts running at the call and stops inside put. It is kept in a variable and not
    // passed to finish, which would wait for an answer that comes further down.
    auto upload = media_blocks::Operations::addFiles(ops, block);
    EXPECT_TRUE(ops->busy(block));
    // Refused with false at once and not queued. Were the block removed now, the uploaded file
    // would end up in a block that is no longer in the list.
    EXPECT_FALSE(finish(media_blocks::Operations::deleteBlock(ops, list, block)));
    EXPECT_FALSE(finish(media_blocks::Operations::addFiles(ops, block)));
    EXPECT_EQ(list.asList()->size(), 1) << "the block waiting for its file stays";
    // Has to come before the upload is finished below, as nothing else would end the wait.
    answer.complete(u"https://bucket/a"_s);
    EXPECT_TRUE(finish(std::move(upload)));
    // The mark is cleared once the upload ends, so the block can be deleted or given files again.
    EXPECT_FALSE(ops->busy(block));
    EXPECT_EQ(base::jsonEncode(list), uR"([{"multimedia_type_id":1,"image":[{"image":"https://bucket/a"}]}])"_s);
}
