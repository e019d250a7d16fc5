// The multimedia editor as a user meets it: the add bar, the block headers and their actions, the insert sheet,
// deletes against recorded cloud files, the tag dialog, preview and design modes, shared video players and when
// the content is built again.
#include "ComponentScriptStub.h"

#include "base/Async.h"

#include "component/middleWidget/CloudFiles.h"
#include "component/middleWidget/VideoPlayer.h"
#include "engine/EditingEnvironmentType.h"
#include "engine/VarnToast.h"
#include "kit/material/Buttons.h"
#include "kit/material/TextField.h"
#include "kit/navigation/Navigator.h"
#include "kit/navigation/Routes.h"
#include "kit/popup/ToastService.h"
#include "kit/scroll/ScrollView.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Image.h"
#include "kit/widgets/Text.h"
#include "platform/FilePicker.h"
#include "platform/Services.h"
#include "support/Fixtures.h"
#include "support/RunTask.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

#include <deque>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using base::Value;
using component_test::AppScene;

namespace {

// Icon buttons carry no text to search for, so icons() finds them by the code point of their
// kit::Icon. A code point the editor doesn't draw gives an empty list, not an error.
constexpr char32_t kDeleteGlyph = 0xE872;
constexpr char32_t kPlayGlyph = 0xE037;
constexpr char32_t kPauseGlyph = 0xE034;

// Players that answer at once and play without a picture.
class CountingPlayer final : public VideoPlayer {
public:
    explicit CountingPlayer(QString address)
        : address(std::move(address)) {}
    QString dataSource() const override { return address; }
    bool isPlaying() const override { return playing; }
    std::optional<QString> error() const override { return std::nullopt; }
    // The answer is posted to the clock, so the caller has returned from initialize() before done
    // runs, as with a real player. The posted task holds a bare this, so the player must still be
    // alive when the clock reaches it.
    void initialize(std::function<void(bool)> done) override {
        base::currentClock().post([this, done] {
            ready = true;
            done(true);
        });
    }
    // The flag changes before the listeners are told, because a listener that reads isPlaying() or
    // frame() in its callback must see the new state.
    void play() override {
        playing = true;
        notifyListeners();
    }
    void pause() override {
        playing = false;
        notifyListeners();
    }
    // A green picture once it plays.
    QImage frame() const override {
        // A null image stands for "no picture yet". VideosOfOneAddressShareAPlayer counts the
        // RawImage widgets and relies on a player at rest giving none.
        if (!playing) return {};
        QImage picture(16, 9, QImage::Format_RGB32);
        picture.fill(QColor(0, 200, 0));
        return picture;
    }
    QString address;
    bool ready = false;
    bool playing = false;
};

// Toasts, cloud deletes and video players are reached through process-wide hooks. The fixture
// swaps in recorders before each test and takes them out afterwards. A test usually calls show()
// with a document, acts by tapping, lets frames pass and then compares the editor's list as JSON
// text, which checks content and order at once.
class MediaEditorViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        toasts.clear();
        // setSink() hands back the sink it replaces, and TearDown() needs that value to leave
        // later tests with the sink they started from.
        previousSink = VarnToast::setSink([this](const ToastRequest& r) { toasts.push_back(r.text); });
        // delAnswer is read when the delete is called, not when the hook is set, so a test can
        // make the first delete fail and the next one succeed.
        setComponentCloudFiles({.put = {}, .del = [this](std::shared_ptr<AppT>, QString url) -> QCoro::Task<bool> {
                                    dels.push_back(url);
                                    co_return bool(delAnswer);
                                }});
        // Ownership goes to the caller through the unique_ptr; the fixture keeps only a raw
        // pointer. The vector follows the order of creation, so players[0] belongs to the first
        // address asked for.
        setVideoPlayerFactory([this](const QString& url) {
            auto p = std::make_unique<CountingPlayer>(url);
            players.push_back(p.get());
            return p;
        });
    }
    void TearDown() override {
        // Toasts are closed while the tree they are drawn in still exists, and the 40 frames let
        // them finish leaving. A test that never called show() has no scene and skips this.
        if (scene) {
            kit::ToastService::instance().closeAll();
            frames(40);
        }
        // The scene goes before the hooks, so no editor is left alive when the player factory and
        // the cloud functions are emptied.
        scene.reset();
        setVideoPlayerFactory({});
        setComponentCloudFiles({});
        VarnToast::setSink(previousSink);
    }

    // Both arguments are pasted in as raw JSON, which lets a test pass null or a value of the
    // wrong kind as the list. A non-empty extra must bring its own leading comma, as in
    // ,"previewMode":true, since it lands between the list and the closing brace.
    static QString doc(const QString& dataList, const QString& extra = {}) {
        return uR"({"componentType":"MultiMediaEditorT","componentId":3,"dataList":)"_s + dataList + extra + u"}"_s;
    }

    // The editor on a page of a navigator, so that its sheet and dialogs have somewhere to go.
    void show(const QString& node, kit::Size size = {400, 600}) {
        // Tests that loop over cases call show() repeatedly. The old scene is cleared in the same
        // way as in TearDown(), so a toast of one case can't turn up in the next.
        if (scene) {
            kit::ToastService::instance().closeAll();
            frames(40);
            scene.reset();
        }
        scene = std::make_unique<AppScene>(node, size);
        ComponentRef root = scene->root;
        // The toast overlay wraps the navigator, not the other way round, so toasts do not depend
        // on which route is showing.
        scene->host.setRoot(kit::make<kit::Theme>(
            {.data = kit::ThemeData::light(),
             .child = kit::ToastService::instance().overlayBuilder(
                 kit::make<kit::Navigator>({.onGenerateRoute = [root](const kit::RouteSettings& s) -> kit::RouteRef {
                     // Whatever route name is asked for, the page builds the same root component.
                     // Without a transition the page doesn't slide or fade in, so positions taken
                     // for taps are final from the start.
                     return kit::makePageRoute({.settings = s,
                                                .builder = [root](kit::BuildContext&) { return root->builder(); },
                                                .transition = kit::PageTransition::none});
                 }}))}));
        frames();
    }
    // Time moves only by pumping: the default of 30 frames is 480 ms, 40 frames are 640 ms and 80
    // are 1280 ms. Tests that wait for a dialog to close ask for more frames.
    void frames(int n = 30) {
        for (int i = 0; i < n; ++i)
            scene->host.pump(16ms);
    }
    Component& editor() { return *scene->root; }
    // This is the list object the editor holds, not a copy. Appending to it changes the editor's
    // data without telling the view, which OnlyANewListObjectRefreshesTheView makes use of.
    Value list() { return editor().getValue(u"dataList"_s); }
    QString listJson() { return base::jsonEncode(list()); }

    // The whole string must match. A search for "删除" or "确定" therefore doesn't find the delete
    // question, which contains both words. The pointers refer to widgets in the current tree, so
    // use them before pumping again.
    std::vector<const kit::Text*> texts(const QString& data) {
        std::vector<const kit::Text*> out;
        for (kit::Element* e : scene->host.findElementsOfType<kit::Text>()) {
            const auto& t = static_cast<const kit::Text&>(e->widget());
            if (t.props.data == data) out.push_back(&t);
        }
        return out;
    }
    // The n-th text (in tree order) of that content.
    kit::Element* textElement(const QString& data, std::size_t n = 0) {
        // The count goes down only on a match, because && skips n-- for other texts. With n = 2
        // the loop passes two matches and returns the third.
        for (kit::Element* e : scene->host.findElementsOfType<kit::Text>())
            if (static_cast<const kit::Text&>(e->widget()).props.data == data && n-- == 0) return e;
        return nullptr;
    }
    static kit::Offset centreOf(kit::Element* e) {
        auto* box = static_cast<kit::RenderBox*>(e->findRenderObject());
        return box->localToGlobal({box->size().width / 2, box->size().height / 2});
    }
    void tapText(const QString& data, std::size_t n = 0) {
        kit::Element* e = textElement(data, n);
        // An ASSERT inside a helper leaves only the helper. The failure is recorded, but the
        // calling test goes on with its next line.
        ASSERT_TRUE(e) << "no text " << data.toStdString() << " #" << n;
        scene->host.tap(centreOf(e));
        frames();
    }
    std::vector<kit::Element*> icons(char32_t glyph) {
        std::vector<kit::Element*> out;
        for (kit::Element* e : scene->host.findElementsOfType<kit::Icon>()) {
            const auto& icon = static_cast<const kit::Icon&>(e->widget()).props.icon;
            if (icon && icon->codePoint == glyph) out.push_back(e);
        }
        return out;
    }
    // A text without a colour of its own gives 0, which equals neither of the expected opaque
    // colours, so a missing style shows up as a failure.
    std::uint32_t colourOf(const QString& data, std::size_t n) {
        kit::Element* e = textElement(data, n);
        const auto& style = static_cast<const kit::Text&>(e->widget()).props.style;
        return style && style->color ? style->color->value : 0;
    }

    std::unique_ptr<AppScene> scene;
    VarnToast::Sink previousSink;
    // Owned by the editors that made them.
    std::vector<CountingPlayer*> players;
    std::vector<QString> toasts;
    std::vector<QString> dels;
    bool delAnswer = true;
};

// The blocks are text, tag and text, each with its own content, so any change of order can be read
// from the JSON even though the first and third share a type.
const QString kThree =
    uR"([{"multimedia_type_id":4,"text":[{"text":"一"}]},{"multimedia_type_id":5,"tag":[{"tag":"二"}]},{"multimedia_type_id":4,"text":[{"text":"三"}]}])"_s;

} // namespace

TEST_F(MediaEditorViewTest, ANullListShowsTheAddBarAndBecomesAnEmptyList) {
    show(doc(u"null"_s));
    for (const QString& label : {u"大图"_s, u"小图"_s, u"视频"_s, u"文字"_s, u"标签"_s})
        EXPECT_EQ(texts(label).size(), 1u) << label.toStdString();
    EXPECT_TRUE(texts(u"上移"_s).empty());
    // The null is replaced by a real list on both ways out, getValue() and toJson(), so the add
    // bar has something to append to.
    EXPECT_EQ(listJson(), u"[]"_s);
    EXPECT_EQ(base::jsonEncode(editor().toJson().get(u"dataList"_s)), u"[]"_s);
    // The saved pictures, here and in the tests below, are for looking at; no check reads them
    // back.
    scene->host.image().save(QDir::temp().filePath(u"mme_empty.png"_s));

    tapText(u"文字"_s);
    tapText(u"标签"_s);
    EXPECT_EQ(listJson(), uR"([{"multimedia_type_id":4},{"multimedia_type_id":5}])"_s) << "the bar appends";
    EXPECT_EQ(texts(u"上移"_s).size(), 2u);
}

TEST_F(MediaEditorViewTest, TheEditSwitchesChooseTheAddButtons) {
    struct Case {
        QString switches;
        QStringList shown;
    };
    // Only false takes a button away. In the second row editVideo is null and "视频" stays, while
    // editBigImage is false and "大图" goes, which leaves four labels.
    const Case cases[] = {
        {QString(), {u"大图"_s, u"小图"_s, u"视频"_s, u"文字"_s, u"标签"_s}},
        {uR"(,"editBigImage":false,"editVideo":null)"_s, {u"小图"_s, u"视频"_s, u"文字"_s, u"标签"_s}},
        {uR"(,"editSmallImage":false,"editText":false,"editTag":false)"_s, {u"大图"_s, u"视频"_s}},
        {uR"(,"editBigImage":false,"editSmallImage":false,"editVideo":false,"editText":false,"editTag":false)"_s, {}},
    };
    for (const auto& c : cases) {
        show(doc(u"[]"_s, c.switches));
        QStringList shown;
        for (const QString& label : {u"大图"_s, u"小图"_s, u"视频"_s, u"文字"_s, u"标签"_s})
            if (!texts(label).empty()) shown << label;
        // The shown list is filled in the fixed order of the labels in the loop, so this compares
        // which buttons exist, not where they stand in the bar.
        EXPECT_EQ(shown, c.shown) << c.switches.toStdString();
        if (c.shown.isEmpty()) {
            // The list is empty too, so no block header adds buttons of its own. Finding no
            // TextButton at all means the bar has left nothing behind.
            EXPECT_TRUE(scene->host.findElementsOfType<kit::TextButton>().empty());
        }
    }
}

TEST_F(MediaEditorViewTest, HeaderActionsApplyWhereTheBlockCanMove) {
    show(doc(kThree));
    const std::uint32_t black = 0xFF000000, grey = 0xFF9E9E9E;
    struct Case {
        QString action;
        std::uint32_t first, middle, last;
    };
    // The three columns are the first, middle and last block. The first can't go up or to the top,
    // and the last can't go down; inserting and deleting work everywhere.
    const Case cases[] = {
        {u"上移"_s, grey, black, black},  {u"下移"_s, black, black, grey},  {u"置顶"_s, grey, black, black},
        {u"插入"_s, black, black, black}, {u"删除"_s, black, black, black},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(colourOf(c.action, 0), c.first) << c.action.toStdString();
        EXPECT_EQ(colourOf(c.action, 1), c.middle) << c.action.toStdString();
        EXPECT_EQ(colourOf(c.action, 2), c.last) << c.action.toStdString();
    }
    scene->host.image().save(QDir::temp().filePath(u"mme_blocks.png"_s));

    // The order is compared as JSON text after three taps on grey actions, so a tap that moved a
    // block in spite of its colour would be caught.
    const QString before = listJson();
    tapText(u"上移"_s, 0);
    tapText(u"置顶"_s, 0);
    tapText(u"下移"_s, 2);
    EXPECT_EQ(listJson(), before) << "grey actions do nothing";
    // Written by their contents, 一 二 三 becomes 三 一 二: the block moves to the front and the others
    // keep their order.
    tapText(u"置顶"_s, 2);
    EXPECT_EQ(
        listJson(),
        uR"([{"multimedia_type_id":4,"text":[{"text":"三"}]},{"multimedia_type_id":4,"text":[{"text":"一"}]},{"multimedia_type_id":5,"tag":[{"tag":"二"}]}])"_s);
    // Moving the first block down gives 一 三 二. Moving the last one up then gives 一 二 三, the
    // starting order, so both moves are a swap with the direct neighbour.
    tapText(u"下移"_s, 0);
    tapText(u"上移"_s, 2);
    EXPECT_EQ(
        listJson(),
        uR"([{"multimedia_type_id":4,"text":[{"text":"一"}]},{"multimedia_type_id":5,"tag":[{"tag":"二"}]},{"multimedia_type_id":4,"text":[{"text":"三"}]}])"_s);
}

TEST_F(MediaEditorViewTest, TheInsertSheetPutsTheNewBlockBeforeItsBlock) {
    show(doc(kThree));
    // The block is kept as a value so that identical() can show at the end that the very same
    // object was pushed back by one place, not rebuilt from its contents.
    const Value third = list().at(2);
    tapText(u"插入"_s, 2);
    ASSERT_EQ(texts(u"选择插入的媒体类型"_s).size(), 1u);
    scene->host.image().save(QDir::temp().filePath(u"mme_insert.png"_s));
    // The sheet's bar is the last one in the tree.
    tapText(u"视频"_s, 1);
    // tapText() has already pumped 30 frames; these give the sheet's closing time to finish before
    // the title is looked for.
    frames();
    EXPECT_TRUE(texts(u"选择插入的媒体类型"_s).empty()) << "the sheet closes";
    ASSERT_EQ(list().asList()->size(), 4);
    // The new block takes index 2, the place of the block whose header was used. It holds only its
    // type and gets no video key until something is added.
    EXPECT_EQ(base::jsonEncode(list().at(2)), uR"({"multimedia_type_id":3})"_s);
    EXPECT_TRUE(list().at(3).identical(third));
}

TEST_F(MediaEditorViewTest, DeletesWithoutStoredFilesNeedNoQuestion) {
    show(doc(
        uR"([{"multimedia_type_id":1},{"multimedia_type_id":4,"text":[{"text":"a"}]},{"multimedia_type_id":5,"tag":[{"tag":"b"}]},{"multimedia_type_id":6},{"multimedia_type_id":"1"}])"_s));
    // Five entries give three headers. Type 6 is not known, and the string "1" is not taken for
    // the number 1.
    EXPECT_EQ(texts(u"删除"_s).size(), 3u) << "unknown blocks have no header";
    // Index 0 is right on each round, because the block just deleted is gone and the next one has
    // moved up into its place.
    for (int i = 0; i < 3; ++i)
        tapText(u"删除"_s, 0);
    EXPECT_EQ(listJson(), uR"([{"multimedia_type_id":6},{"multimedia_type_id":"1"}])"_s);
    // The image block has no image list, so there is no file to delete: neither the cloud nor the
    // user is asked.
    EXPECT_TRUE(dels.empty());
    EXPECT_TRUE(texts(u"该条媒体资源已经存储至云端，确定删除吗?"_s).empty());
}

TEST_F(MediaEditorViewTest, AnImageDeleteAsksTheCloudFirst) {
    show(doc(
        uR"([{"multimedia_type_id":1,"image":[{"image":"https://example.com/a.png"},{"image":"https://example.com/b.png"}]}])"_s));
    ASSERT_EQ(icons(kDeleteGlyph).size(), 2u);
    // The refused delete comes first: the address reaches the cloud, the user gets a toast and
    // both pictures stay. The entry leaves the list only after the cloud has said yes.
    delAnswer = false;
    scene->host.tap(centreOf(icons(kDeleteGlyph)[0]));
    frames();
    EXPECT_EQ(dels, std::vector<QString>{u"https://example.com/a.png"_s});
    EXPECT_EQ(toasts, std::vector<QString>{u"删除图片失败"_s});
    EXPECT_EQ(list().at(0).get(u"image"_s).asList()->size(), 2);
    delAnswer = true;
    scene->host.tap(centreOf(icons(kDeleteGlyph)[0]));
    frames();
    EXPECT_EQ(listJson(), uR"([{"multimedia_type_id":1,"image":[{"image":"https://example.com/b.png"}]}])"_s);
    EXPECT_EQ(icons(kDeleteGlyph).size(), 1u);
}

TEST_F(MediaEditorViewTest, TagsComeFromTheInputDialogTrimmed) {
    show(doc(uR"([{"multimedia_type_id":5}])"_s, uR"(,"quickTagInput":["今日特价",7])"_s));
    struct Case {
        QString typed;  // "" picks the quick input instead
        QString stored; // "" when nothing is added
    };
    // The first text is only spaces, so nothing is stored. The second row picks the ready-made
    // "今日特价". The third loses the spaces around it and is stored as "新品". The expected list grows
    // across the rounds, because the tags gather in one block.
    const Case cases[] = {{u"   "_s, QString()}, {QString(), u"今日特价"_s}, {u"  新品 "_s, u"新品"_s}};
    QStringList expected;
    for (const auto& c : cases) {
        tapText(u"添加"_s);
        ASSERT_EQ(texts(u"请输入新的标签内容"_s).size(), 1u);
        // The dialog lies above the page, so its input field is the last one found.
        auto fields = scene->host.findElementsOfType<kit::TextField>();
        ASSERT_FALSE(fields.empty());
        auto& field = *static_cast<const kit::TextField&>(fields.back()->widget()).props.controller;
        if (c.typed.isEmpty())
            tapText(u"今日特价"_s);
        else
            field.setText(c.typed);
        // At the time of the quick pick the tag isn't stored yet, so the only "今日特价" on the screen
        // is the one the dialog offers.
        frames();
        tapText(u"确定"_s);
        frames(80);
        if (!c.stored.isEmpty()) expected << c.stored;
        QStringList tags;
        // The block starts without a tag key. After the first round there is still no list to
        // walk, and tags stays empty, as expected is at that point.
        if (const base::List* l = list().at(0).get(u"tag"_s).asList())
            for (const Value& t : *l)
                tags << t.get(u"tag"_s).toString();
        EXPECT_EQ(tags, expected) << c.typed.toStdString();
        if (!texts(u"请输入新的标签内容"_s).empty()) {
            // An empty text keeps the dialog open: cancel it.
            tapText(u"取消"_s);
            frames(40);
        }
    }
    EXPECT_EQ(texts(u"新品"_s).size(), 1u);
    scene->host.image().save(QDir::temp().filePath(u"mme_tags.png"_s));
}

TEST_F(MediaEditorViewTest, PreviewShowsOnlyTheContent) {
    const QString blocks =
        uR"([{"multimedia_type_id":1,"image":[{"image":"https://example.com/a.png"}]},{"multimedia_type_id":3,"video":[{"video":"v"}]},{"multimedia_type_id":4,"text":[{"text":"说明"}]},{"multimedia_type_id":5,"tag":[{"tag":"热卖"}]}])"_s;
    show(doc(blocks, uR"(,"previewMode":true)"_s));
    for (const QString& hidden : {u"大图"_s, u"上移"_s, u"删除"_s, u"添加"_s, u"标签"_s})
        EXPECT_TRUE(texts(hidden).empty()) << hidden.toStdString();
    EXPECT_TRUE(icons(kDeleteGlyph).empty());
    // The text block keeps its TextField in preview but makes it read-only, so the check is on the
    // field's properties, not on its absence.
    auto fields = scene->host.findElementsOfType<kit::TextField>();
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_TRUE(static_cast<const kit::TextField&>(fields[0]->widget()).props.editable.readOnly);
    EXPECT_EQ(texts(u"热卖"_s).size(), 1u);
    ASSERT_EQ(icons(kPlayGlyph).size(), 1u);
    scene->host.tap(centreOf(icons(kPlayGlyph)[0]));
    frames();
    EXPECT_EQ(icons(kPauseGlyph).size(), 1u) << "videos still play";
}

TEST_F(MediaEditorViewTest, TypingWritesTheTextAtOnce) {
    show(doc(uR"([{"multimedia_type_id":4}])"_s));
    tapText(u"添加"_s);
    // "添加" stores an empty text before anything is typed. Typing then changes that entry and
    // doesn't make a second one.
    EXPECT_EQ(listJson(), uR"([{"multimedia_type_id":4,"text":[{"text":""}]}])"_s);
    auto fields = scene->host.findElementsOfType<kit::TextField>();
    ASSERT_EQ(fields.size(), 1u);
    scene->host.tap(centreOf(fields[0]));
    // The field takes the text argument, not the key code, so a character with no key of its own
    // can be sent this way.
    scene->host.sendKey(Qt::Key_A, u"好"_s);
    frames();
    EXPECT_EQ(listJson(), uR"([{"multimedia_type_id":4,"text":[{"text":"好"}]}])"_s);
}

TEST_F(MediaEditorViewTest, VideosOfOneAddressShareAPlayer) {
    show(doc(
        uR"([{"multimedia_type_id":3,"video":[{"video":"https://example.com/v.mp4"},{"video":"https://example.com/v.mp4"}]},{"multimedia_type_id":3,"video":[{"video":"https://example.com/w.mp4"}]}])"_s));
    // Three videos use two addresses, so two players are made: players[0] for v.mp4 and players[1]
    // for w.mp4.
    ASSERT_EQ(players.size(), 2u);
    EXPECT_TRUE(players[0]->ready);
    ASSERT_EQ(icons(kPlayGlyph).size(), 3u);
    scene->host.tap(centreOf(icons(kPlayGlyph)[0]));
    frames();
    // Both views of v.mp4 listen to the same player, so one tap turns two of the three icons into
    // pause icons while w.mp4 stays at rest.
    EXPECT_EQ(icons(kPauseGlyph).size(), 2u) << "play on one plays both";
    EXPECT_TRUE(players[0]->playing);
    EXPECT_FALSE(players[1]->playing);
    EXPECT_EQ(scene->host.findElementsOfType<kit::RawImage>().size(), 2u) << "both show the frame";
    // The first video's box is 200 high under its header: its picture fills the width, centred in height.
    const QColor middle = scene->host.pixel(200, 130);
    // The player's picture has green 200 and red 0. The limits of 150 and 60 leave room for
    // scaling but still rule out a black or white background.
    EXPECT_GT(middle.green(), 150) << middle.name().toStdString();
    EXPECT_LT(middle.red(), 60);
    EXPECT_EQ(players.size(), 2u) << "rebuilds keep the players";
}

TEST_F(MediaEditorViewTest, OnlyANewListObjectRefreshesTheView) {
    show(doc(uR"([{"multimedia_type_id":4}])"_s));
    EXPECT_EQ(texts(u"删除"_s).size(), 1u);
    const Value same = list();
    // The append goes straight into the list the editor holds. Setting that same object again is
    // no change to the view, so one header stays although the list now has two blocks.
    same.asList()->append(base::jsonDecode(uR"({"multimedia_type_id":5})"_s));
    editor().setValue(u"dataList"_s, same);
    frames();
    EXPECT_EQ(texts(u"删除"_s).size(), 1u) << "the very list it holds: no rebuild";
    // A freshly decoded list is another object, so the view is built again and shows all three
    // blocks. Code that wants to see its changes has to pass a new list.
    editor().setValue(
        u"dataList"_s,
        base::jsonDecode(uR"([{"multimedia_type_id":4},{"multimedia_type_id":5},{"multimedia_type_id":1}])"_s));
    frames();
    EXPECT_EQ(texts(u"删除"_s).size(), 3u);
}

TEST_F(MediaEditorViewTest, TheContentScrollsInABoxOfTheAvailableHeight) {
    struct Case {
        QString nested;
        bool scrolls;
    };
    // Scrolling is on unless nestedScroll is false; a missing key and null both count as on.
    const Case cases[] = {
        {QString(), true}, {uR"(,"nestedScroll":null)"_s, true}, {uR"(,"nestedScroll":false)"_s, false}};
    for (const auto& c : cases) {
        show(doc(uR"([])"_s, c.nested), {400, 500});
        const auto views = scene->host.findElementsOfType<kit::SingleChildScrollView>();
        EXPECT_EQ(views.size(), c.scrolls ? 1u : 0u) << c.nested.toStdString();
        if (c.scrolls) {
            auto* box = static_cast<kit::RenderBox*>(views[0]->findRenderObject());
            EXPECT_EQ(box->size().height, 500);
        }
    }
    // Inside a column of unbounded height the box is 300 high.
    show(uR"({"componentType":"SingleChildScrollViewT","componentId":9,"child":)"_s + doc(u"[]"_s) + u"}"_s,
         {400, 500});
    // The outer scroll view comes first in tree order with the window's 500, then the editor's own
    // with its fixed 300. Without a fixed height the inner one would have no limit to scroll
    // within.
    std::vector<double> heights;
    for (kit::Element* e : scene->host.findElementsOfType<kit::SingleChildScrollView>())
        heights.push_back(static_cast<kit::RenderBox*>(e->findRenderObject())->size().height);
    EXPECT_EQ(heights, (std::vector<double>{500, 300}));
}

TEST_F(MediaEditorViewTest, TheDesignerShowsTheEditorButIgnoresInput) {
    // No AppScene is made here, so the test registers the component types itself; they must be
    // known before the document is parsed.
    registerComponentFamilies();
    AppT* design = app_edit();
    const ComponentRef designed =
        Component::parseJson(design, base::jsonDecode(doc(u"[]"_s)), design->editCpe(), u"child"_s);
    ASSERT_TRUE(designed);
    kit::OffscreenHost host({400, 400});
    host.setRoot(kit::make<kit::Theme>(
        {.data = kit::ThemeData::light(),
         .child = kit::make<kit::Align>({.alignment = kit::Alignment::topLeft(), .child = designed->builder()})}));
    host.pump();
    // This host stands outside the fixture's scene, so textElement() can't search it and the loop
    // does the same work.
    kit::Element* bar = nullptr;
    for (kit::Element* e : host.findElementsOfType<kit::Text>())
        if (static_cast<const kit::Text&>(e->widget()).props.data == u"文字"_s) bar = e;
    // Errors gathered while building are reported before the assertion below can end the test, so
    // the reason for a missing bar is not lost.
    for (const auto& e : host.errors())
        ADD_FAILURE() << e.toStdString();
    ASSERT_TRUE(bar);
    host.tap(centreOf(bar));
    host.pump(16ms);
    // In the first test a tap on this same label appends a block; here the list has to stay empty.
    EXPECT_EQ(base::jsonEncode(designed->getValue(u"dataList"_s)), u"[]"_s);
}

TEST_F(MediaEditorViewTest, ABlockOfStoredFilesGoesAfterTheQuestion) {
    // Single files are deleted through the del hook, a whole block through the quiet one.
    // Recording them apart shows which way each delete went.
    std::vector<QString> quiet;
    setComponentCloudQuietDelete([&quiet](std::shared_ptr<AppT>, QString url) -> QCoro::Task<bool> {
        quiet.push_back(url);
        co_return true;
    });
    show(doc(uR"([{"multimedia_type_id":3,"video":[{"video":"v1"},{"video":"v2"}]},{"multimedia_type_id":4}])"_s));
    const QString question = u"该条媒体资源已经存储至云端，确定删除吗?"_s;
    // Cancelling must leave everything alone. The later check that quiet holds exactly v1 and v2
    // covers this round as well, since a delete made here would appear as an extra entry.
    tapText(u"删除"_s, 0);
    ASSERT_EQ(texts(question).size(), 1u);
    scene->host.image().save(QDir::temp().filePath(u"mme_question.png"_s));
    tapText(u"取消"_s);
    frames(40);
    EXPECT_TRUE(texts(question).empty());
    EXPECT_EQ(list().asList()->size(), 2);
    tapText(u"删除"_s, 0);
    tapText(u"确定"_s);
    frames(40);
    EXPECT_EQ(quiet, (std::vector<QString>{u"v1"_s, u"v2"_s}));
    EXPECT_TRUE(dels.empty()) << "the block's own indicator stands for every file";
    EXPECT_EQ(listJson(), uR"([{"multimedia_type_id":4}])"_s);
    // The hook refers to the local vector, so it's taken out before that vector goes away.
    setComponentCloudQuietDelete({});
}

TEST_F(MediaEditorViewTest, MalformedDataShowsWithoutBeingChanged) {
    struct Case {
        QString dataList;
        std::size_t headers;
        std::size_t addButtons;
        std::size_t fields;
        bool notice;
    };
    // The notice appears only when dataList itself is no list. Faults further in cost just the
    // item concerned: of the four text entries only {"text":"ok"} gets a field, while the block
    // keeps its header and "添加".
    const Case cases[] = {
        {uR"("blocks")"_s, 0, 0, 0, true},
        {uR"({"multimedia_type_id":1})"_s, 0, 0, 0, true},
        // A list key that holds no list shows no items and offers no "添加".
        {uR"([{"multimedia_type_id":1,"image":"a.png"}])"_s, 1, 0, 0, false},
        // Items that are no maps, or hold no text, show nothing.
        {uR"([{"multimedia_type_id":4,"text":[{"text":5},"s",null,{"text":"ok"}]}])"_s, 1, 1, 1, false},
        {uR"([{"multimedia_type_id":5,"tag":[{"tag":["x"]},{"label":"y"}]}])"_s, 1, 1, 0, false},
    };
    for (const auto& c : cases) {
        show(doc(c.dataList));
        const auto where = c.dataList.toStdString();
        EXPECT_EQ(texts(u"删除"_s).size(), c.headers) << where;
        EXPECT_EQ(texts(u"添加"_s).size(), c.addButtons) << where;
        EXPECT_EQ(scene->host.findElementsOfType<kit::TextField>().size(), c.fields) << where;
        EXPECT_EQ(texts(u"多媒体数据无效"_s).size(), c.notice ? 1u : 0u) << where;
        // The list is compared with the input text, so the documents above are written in the
        // encoder's compact form, without spaces. Showing bad data must not repair it.
        EXPECT_EQ(listJson(), c.dataList) << where;
    }
}

TEST(MediaVideoPlayers, APlayingFileShowsItsFrames) {
    const QString file = testsupport::fixturesDir() + u"/devserver/varnAppCloudStorage/media-editor/intro.avi"_s;
    const auto player = makeQtVideoPlayer(file);
    // The callback holds a copy of the completer, yet it completes the task awaited below, because
    // copies share one state.
    base::Completer<bool> ready;
    int changes = 0;
    player->addListener([&changes] { ++changes; });
    player->initialize([ready](bool ok) { ready.complete(ok); });
    // A timeout gives an empty optional and a failed load gives false, so comparing with an
    // optional holding true rules out both.
    const auto loaded = testing_support::runTask(base::withTimeout(ready.task(), 10s));
    ASSERT_EQ(loaded, std::optional<bool>(true)) << player->error().value_or(QString()).toStdString();
    EXPECT_TRUE(player->frame().isNull() || !player->isPlaying());
    // Loading may already have reported changes, so the count starts again here and only those
    // from playing are measured.
    const int before = changes;
    player->play();
    // The coroutine takes its data as parameters, which are kept in its own frame. It looks every
    // 50 ms for at most 5 seconds and stops as soon as four changes have come in.
    testing_support::runTask([](const int* seen, int from) -> QCoro::Task<void> {
        for (int i = 0; i < 100 && *seen < from + 4; ++i)
            co_await base::delay(50ms);
    }(&changes, before));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_GE(changes, before + 4) << "each frame is a change";
    player->pause();
    // The file's dark blue ground, with the bar somewhere across it.
    const QImage frame = player->frame();
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(frame.size(), QSize(48, 32));
    int ground = 0;
    // Row 16 is the middle of the 32-pixel height. More than 30 of the 48 pixels must be ground,
    // so the bar may hide up to 17 wherever it stands when the player pauses.
    for (int x = 0; x < frame.width(); ++x) {
        const QColor c = frame.pixelColor(x, 16);
        if (c.blue() > 60 && c.red() < 60) ++ground;
    }
    EXPECT_GT(ground, 30);
}

TEST_F(MediaEditorViewTest, AddingPicturesAndVideosUploadsEveryPickedFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList files;
    // The first name has a space and non-Latin letters, to show that both survive in the upload
    // name.
    for (const QString& name : {u"门店 1.png"_s, u"b.png"_s, u"c.mp4"_s}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("bytes");
        files << f.fileName();
    }
    auto picker = std::make_shared<platform::ScriptedFilePicker>();
    const platform::Services saved = platform::services();
    platform::Services services = platform::Services::standIns();
    services.filePicker = picker;
    platform::installServices(services);
    // A failing ASSERT returns early from the test, so the saved services are put back by a
    // destructor and not by a last line.
    struct Restore {
        platform::Services services;
        ~Restore() { platform::installServices(services); }
    } restore{saved};
    std::vector<QString> names;
    // One answer is used for each upload, in order. The empty one stands for a failed upload.
    std::deque<QString> answers{u"https://bucket/1"_s, QString(), u"https://bucket/3"_s};
    setComponentCloudFiles(
        {.put = [&](std::shared_ptr<AppT> app, Value content, QString name, std::int64_t size) -> QCoro::Task<QString> {
             EXPECT_TRUE(app) << "uploads go to the editor's application";
             EXPECT_TRUE(content.isObject()) << "a stream, read only when it is sent";
             // Five is the length of "bytes", the content written to every file above.
             EXPECT_EQ(size, 5);
             names.push_back(name);
             QString url = answers.front();
             answers.pop_front();
             co_return url;
         },
         .del = {}});

    show(doc(uR"([{"multimedia_type_id":2},{"multimedia_type_id":3}])"_s));
    // The picker's answer is queued before the tap, because the tap is what asks for it. An empty
    // answer stands for a cancelled pick.
    picker->answers.push_back({files[0], files[1]});
    tapText(u"添加"_s, 0);
    picker->answers.push_back({});
    tapText(u"添加"_s, 1);
    picker->answers.push_back({files[2]});
    tapText(u"添加"_s, 1);
    ASSERT_EQ(picker->requests.size(), 3u);
    EXPECT_EQ(picker->requests[0].kind, platform::FileKind::Image);
    EXPECT_EQ(picker->requests[1].kind, platform::FileKind::Video);
    for (const auto& r : picker->requests) {
        EXPECT_TRUE(r.multiple);
        EXPECT_FALSE(r.readData);
    }
    // Two pictures and one video are sent. The cancelled pick sends nothing, and the failed b.png
    // doesn't stop the later upload.
    ASSERT_EQ(names.size(), 3u);
    // The stored name gets something in front of an underscore, so only the ending, the user's own
    // file name, is compared.
    EXPECT_TRUE(names[0].endsWith(u"_门店 1.png"_s)) << names[0].toStdString();
    EXPECT_TRUE(names[2].endsWith(u"_c.mp4"_s));
    EXPECT_EQ(
        listJson(),
        uR"([{"multimedia_type_id":2,"image":[{"image":"https://bucket/1"}]},{"multimedia_type_id":3,"video":[{"video":"https://bucket/3"}]}])"_s)
        << "a failed upload skips its file; a cancelled pick adds nothing";
}
