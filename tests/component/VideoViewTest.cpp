// The network video as a user meets it: the player it keeps for its address, the play/pause button and the edit
// control, against players the test drives; the upload, replacement and clearing steps against recorded cloud
// files; and one real playback of a generated file through Qt Multimedia.
#include "CloudFilesStub.h"
#include "ComponentScriptStub.h"

#include "component/middleWidget/VideoPlayer.h"
#include "component/widget/VideoT.h"
#include "engine/ComponentTypeTable.h"
#include "engine/EditingEnvironmentType.h"
#include "engine/VarnToast.h"
#include "kit/material/Buttons.h"
#include "kit/material/Menus.h"
#include "kit/painting/ImageProvider.h"
#include "kit/widgets/Icon.h"
#include "platform/FilePicker.h"
#include "platform/Services.h"
#include "support/SpinUntil.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cmath>

using namespace Qt::Literals::StringLiterals;
using base::Value;
using component_test::AppScene;
using component_test::FakeCloud;
using component_test::installFakeCloud;

namespace {

// The Material icon code points of pause and play. glyphs() filters on these two, so the picture
// of any other icon on screen never reaches the assertions.
constexpr char32_t kPause = 0xE034;
constexpr char32_t kPlay = 0xE037;

// A player the test drives: it records what it was told and finishes loading when the test says.
class FakePlayer final : public VideoPlayer {
public:
    // Shared by the fixture, the factory and the players through a shared_ptr, because a player
    // still writes to it from its destructor. The pointers in live are not owned, and each one is
    // valid only until that player's destructor takes it out.
    struct Log {
        std::vector<QString> made;
        std::vector<QString> released;
        std::vector<class FakePlayer*> live;
    };
    // The body reads address_ and log_, not the parameters, which have been moved from by then.
    FakePlayer(QString address, std::shared_ptr<Log> log)
        : address_(std::move(address))
        , log_(std::move(log)) {
        log_->made.push_back(address_);
        log_->live.push_back(this);
    }
    ~FakePlayer() override {
        log_->released.push_back(address_);
        std::erase(log_->live, this);
    }
    QString dataSource() const override { return address_; }
    bool isPlaying() const override { return playing; }
    std::optional<QString> error() const override { return failure; }
    // Only stores the callback, so a player stays in its loading state until the test calls
    // finishInit().
    void initialize(std::function<void(bool)> done) override { pendingInit = std::move(done); }
    // Neither play() nor pause() notifies the listeners, so a glyph that changes after a tap does
    // not owe its rebuild to the player.
    void play() override { playing = true; }
    void pause() override { playing = false; }
    void finishInit(bool ready) {
        // The error is set before the callback runs, so whoever handles the answer can already
        // read error().
        if (!ready) failure = u"no such video"_s;
        // The exchange empties pendingInit before the callback runs, so each initialize() is
        // answered at most once. Calling this with nothing pending throws std::bad_function_call.
        std::exchange(pendingInit, {})(ready);
    }
    // Sends a notification without touching any state; a test sets playing first and then calls
    // this to imitate a change that comes from the player itself.
    void tell() { notifyListeners(); }

    bool playing = false;
    std::optional<QString> failure;
    std::function<void(bool)> pendingInit;

private:
    QString address_;
    std::shared_ptr<Log> log_;
};

// The tests share process-wide state: the player factory, the platform services, the cloud files,
// the toast sink and the image cache. SetUp() swaps in the test's versions and TearDown() puts the
// earlier or empty ones back, so a new global replacement needs a line in both.
class VideoViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerComponentFamilies();
        kit::ImageCache::instance().clear();
        // The lambda holds its own reference to the log, so the factory and its players do not
        // depend on the fixture being alive.
        setVideoPlayerFactory([l = log](const QString& address) { return std::make_unique<FakePlayer>(address, l); });
        // Must come before installServices(), or TearDown() would restore the test's own services.
        saved = platform::services();
        platform::Services services = platform::Services::standIns();
        services.filePicker = picker;
        platform::installServices(services);
        installFakeCloud(cloud);
        // The sink captures this, so it has to be replaced again before the fixture is destroyed;
        // TearDown() does that first.
        previousSink = VarnToast::setSink([this](const ToastRequest& r) { toasts.push_back(r.text); });
        // The assertions stand after all the replacements because TearDown() runs even when
        // SetUp() fails: by now saved and previousSink hold real values to restore.
        ASSERT_TRUE(dir.isValid());
        clip = dir.filePath(u"clip.mp4"_s);
        QFile f(clip);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Only the file's existence and name matter. The upload test expects the name clip.mp4 to
        // return at the end of the stored name.
        f.write("not read here");
    }
    void TearDown() override {
        VarnToast::setSink(previousSink);
        setComponentCloudFiles({});
        platform::installServices(saved);
        setVideoPlayerFactory({});
        kit::ImageCache::instance().clear();
    }

    // src goes in between quotes and unescaped, so it must hold no quote or backslash, and an
    // empty one becomes "" rather than null. cloud and editing go in bare, so they must be JSON
    // literals: passing "null" gives "allowEditing":null. The fixed id 3 is the one the tests look
    // up with byId(3), centre(3) and rect(3).
    static QString videoDoc(const QString& src, const QString& cloud = u"false"_s, const QString& editing = u"true"_s) {
        return uR"({"componentType":"VideoT","componentId":3,"src":")"_s + src + uR"(","usingDiVazuCloudStorage":)"_s +
               cloud + uR"(,"allowEditing":)"_s + editing + u"}"_s;
    }

    // The tooltips of the buttons shown, in row order ("编辑" is the menu's button).
    static QStringList controls(const kit::OffscreenHost& host) {
        QStringList out;
        // A button without a tooltip adds an empty string, so an unexpected button still makes the
        // comparison fail.
        for (kit::Element* e : host.findElementsOfType<kit::IconButton>())
            out << static_cast<const kit::IconButton&>(e->widget()).props.tooltip.value_or(QString());
        return out;
    }
    // Shows the scene once the placeholder picture has been decoded, so that the box has its size.
    static void show(AppScene& scene) {
        // The order matters: the first build has to ask for the picture before flushDecodes() can
        // finish it, and settle() then lays the box out again. Tests that tap centre(3) or read
        // rect(3) depend on that size.
        scene.show();
        kit::ImageCache::instance().flushDecodes();
        settle(scene.host);
    }
    // The play/pause glyphs shown.
    static std::vector<char32_t> glyphs(const kit::OffscreenHost& host) {
        std::vector<char32_t> out;
        for (kit::Element* e : host.findElementsOfType<kit::Icon>())
            if (const auto& icon = static_cast<const kit::Icon&>(e->widget()).props.icon)
                if (icon->codePoint == kPlay || icon->codePoint == kPause) out.push_back(icon->codePoint);
        return out;
    }
    // Lets posted rebuilds run.
    static void settle(kit::OffscreenHost& host) {
        host.pump(std::chrono::milliseconds(16));
        host.pumpAndSettle();
    }
    // Gives the player made last among those still alive, or null when there is none. The pointer
    // dangles once the component lets go of that player, so fetch it again after an address
    // change.
    FakePlayer* livePlayer() { return log->live.empty() ? nullptr : log->live.back(); }

    std::shared_ptr<FakePlayer::Log> log = std::make_shared<FakePlayer::Log>();
    // The picker and the cloud are kept here as well as installed, so that a test can script their
    // answers and read their records after SetUp().
    std::shared_ptr<platform::ScriptedFilePicker> picker = std::make_shared<platform::ScriptedFilePicker>();
    std::shared_ptr<FakeCloud> cloud = std::make_shared<FakeCloud>();
    platform::Services saved;
    VarnToast::Sink previousSink;
    std::vector<QString> toasts;
    QTemporaryDir dir;
    QString clip;
};

} // namespace

TEST_F(VideoViewTest, ControlsFollowTheAddressAndTheMode) {
    const QString address = u"https://example.com/a.mp4"_s;
    struct Case {
        QString src;
        QString cloud;
        QString editing;
        QStringList shown;
    };
    // The play button depends on the address alone. The edit button also needs cloud storage to be
    // true, and is hidden by allowEditing false but not by null: the row with true and null shows
    // both buttons. Without an address, the upload button takes its place under true and true, and
    // nothing is shown under true and false.
    const Case cases[] = {
        {QString(), u"false"_s, u"true"_s, {}},
        {address, u"false"_s, u"true"_s, {u"播放/暂停"_s}},
        {address, u"null"_s, u"true"_s, {u"播放/暂停"_s}},
        {address, u"true"_s, u"null"_s, {u"播放/暂停"_s, u"编辑"_s}},
        {address, u"true"_s, u"false"_s, {u"播放/暂停"_s}},
        {QString(), u"true"_s, u"true"_s, {u"上传"_s}},
        {QString(), u"true"_s, u"false"_s, {}},
    };
    for (const Case& c : cases) {
        // The log lives as long as the fixture, so without this the comparison below would also
        // see the players of earlier rows.
        log->made.clear();
        AppScene scene(videoDoc(c.src, c.cloud, c.editing));
        show(scene);
        const auto where = (c.src + u" cloud="_s + c.cloud + u" editing="_s + c.editing).toStdString();
        EXPECT_EQ(controls(scene.host), c.shown) << where;
        // A player is made for every address, the empty one included.
        EXPECT_EQ(log->made, std::vector<QString>{c.src}) << where;
        EXPECT_TRUE(scene.host.errors().empty()) << where;
    }
}

TEST_F(VideoViewTest, PlayAndPauseSwitchTheGlyphAndNotificationsRebuild) {
    AppScene scene(videoDoc(u"https://example.com/a.mp4"_s));
    show(scene);
    FakePlayer* player = livePlayer();
    ASSERT_TRUE(player);
    ASSERT_TRUE(player->pendingInit) << "loading starts with the first build";
    // Taken before the first tap, for the pixel comparison at the end of the test.
    const QImage before = scene.host.image();
    EXPECT_EQ(glyphs(scene.host), std::vector<char32_t>{kPlay});

    // Worked out once and used for both taps, which relies on the button staying in place when its
    // glyph changes.
    const kit::Offset button = scene.centre(3);
    scene.host.tap(button);
    settle(scene.host);
    EXPECT_TRUE(player->playing);
    EXPECT_EQ(glyphs(scene.host), std::vector<char32_t>{kPause});
    scene.host.tap(button);
    settle(scene.host);
    EXPECT_FALSE(player->playing);
    EXPECT_EQ(glyphs(scene.host), std::vector<char32_t>{kPlay});
    EXPECT_EQ(log->made.size(), 1u) << "rebuilds keep the player";

    // The player's own changes (playback ending, loading done) rebuild the component.
    player->playing = true;
    player->tell();
    settle(scene.host);
    EXPECT_EQ(glyphs(scene.host), std::vector<char32_t>{kPause});
    // There is no tell() here on purpose: the flag alone rebuilds nothing, so the return of the
    // play glyph shows that the answer to initialize() causes a rebuild too.
    player->playing = false;
    player->finishInit(true);
    settle(scene.host);
    EXPECT_EQ(glyphs(scene.host), std::vector<char32_t>{kPlay});
    // Only the button changed: the placeholder picture around it is drawn as before.
    const QImage after = scene.host.image();
    const kit::Rect box = scene.rect(3);
    // The point lies two pixels in from the top left corner, well away from the button in the
    // centre whose glyph may differ.
    EXPECT_EQ(before.pixel(int(box.left) + 2, int(box.top) + 2), after.pixel(int(box.left) + 2, int(box.top) + 2));
}

TEST_F(VideoViewTest, ANewAddressGetsANewPlayerAndTheOldOneIsReleased) {
    AppScene scene(videoDoc(u"https://example.com/a.mp4"_s));
    show(scene);
    FakePlayer* first = livePlayer();
    // Started directly, so that the player is running at the moment its address is replaced.
    first->play();
    auto* video = static_cast<VideoT*>(scene.byId(3));
    // After this and the settle() below, first points to a destroyed player and must not be used
    // again; the log keeps only its address.
    video->setValue(u"src"_s, Value(u"https://example.com/b.mp4"_s));
    settle(scene.host);
    EXPECT_EQ(log->made, (std::vector<QString>{u"https://example.com/a.mp4"_s, u"https://example.com/b.mp4"_s}));
    // The old player stops with its release, so nothing plays on that nobody can pause.
    EXPECT_EQ(log->released, std::vector<QString>{u"https://example.com/a.mp4"_s});
    FakePlayer* second = livePlayer();
    // Ties the two views together: the newest player in the log is the very one the component
    // holds, not just one with the same address.
    ASSERT_EQ(video->player(), second);
    scene.host.tap(scene.centre(3));
    settle(scene.host);
    EXPECT_TRUE(second->playing) << "the button drives the new player";

    // A load that fails reports nothing; the button still shows.
    second->pause();
    second->finishInit(false);
    settle(scene.host);
    EXPECT_EQ(controls(scene.host), QStringList{u"播放/暂停"_s});
    EXPECT_TRUE(toasts.empty());

    // A copy starts without a player; the component's player goes with it.
    CloneMap map;
    const ComponentRef copy = video->clone(nullptr, QString(), -1, map);
    // The copy has its address but no player, so code that receives a component cannot take
    // player() as given just because src is set.
    EXPECT_FALSE(static_cast<VideoT*>(copy.get())->player());
    EXPECT_EQ(copy->getValue(u"src"_s), Value(u"https://example.com/b.mp4"_s));
}

TEST_F(VideoViewTest, TheComponentReleasesItsPlayerWhenItGoes) {
    {
        AppScene scene(videoDoc(u"https://example.com/a.mp4"_s));
        show(scene);
        ASSERT_EQ(log->live.size(), 1u);
        // Swapping the root takes the component out of the tree, and the pump lets the host act on
        // it. The check on live follows after the block, when the scene has been destroyed as
        // well.
        scene.host.setRoot(kit::make<kit::SizedBox>({}));
        scene.host.pump();
    }
    EXPECT_TRUE(log->live.empty());
    // A notification that arrives after the component has gone asks nothing of it.
    AppScene scene(videoDoc(u"https://example.com/a.mp4"_s));
    show(scene);
    FakePlayer* player = livePlayer();
    auto detached = std::static_pointer_cast<VideoT>(scene.byId(3)->shared_from_this());
    player->tell();
    EXPECT_TRUE(scene.host.errors().empty());
}

// The component is parsed into the design app under its editCpe(), instead of being run by
// AppScene. It shows the same play button there, but a tap on it must not start the player.
TEST_F(VideoViewTest, TapsReachNothingInTheDesigner) {
    AppT* design = app_edit();
    const ComponentRef designed = Component::parseJson(
        design, base::jsonDecode(videoDoc(u"https://example.com/a.mp4"_s)), design->editCpe(), u"child"_s);
    ASSERT_TRUE(designed);
    kit::OffscreenHost host({400, 300});
    host.setRoot(kit::make<kit::Align>({.alignment = kit::Alignment::topLeft(), .child = designed->builder()}));
    // The same sequence as in show(), written out because this test has a host of its own: without
    // the decoded picture the box would not have its size for the tap.
    kit::ImageCache::instance().flushDecodes();
    host.pumpAndSettle();
    EXPECT_EQ(controls(host), QStringList{u"播放/暂停"_s});
    // The box is looked up by the key of the component object, and the tap goes to the middle of
    // it, where the button sits.
    const kit::Rect r = host.globalRect(kit::objectKey(designed.get()));
    host.tap({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    settle(host);
    // Makes sure there is a player at all, so that "not playing" below says something about the
    // tap.
    ASSERT_TRUE(livePlayer());
    EXPECT_FALSE(livePlayer()->playing);
}

TEST_F(VideoViewTest, UploadReplaceAndClearKeepTheVideoFile) {
    const QString old = cloudBucketBaseUrl() + u"varnAppCloudStorage/1/old.mp4"_s;
    const QString fresh = cloudBucketBaseUrl() + u"varnAppCloudStorage/1/new.mp4"_s;
    struct Case {
        const char* what;
        QString src;
        QString step; // "upload" or a menu choice
        bool delAnswer;
        bool picks;
        QString putAnswer;
        QString srcAfter;
        bool raised;
        bool failureTip;
    };
    // An empty putAnswer stands for a failed upload, and picks false for a cancelled picker. In
    // "replace, deletion fails" the new file is still put once, since uploads is true for that
    // row, yet src stays at the old address, no event is raised and the tip appears once.
    // Cancelling a replacement leaves src alone without any put, event or tip.
    const Case cases[] = {
        {"upload", QString(), u"upload"_s, true, true, fresh, fresh, true, false},
        {"upload fails", QString(), u"upload"_s, true, true, QString(), QString(), false, false},
        {"replace", old, u"更换"_s, true, true, fresh, fresh, true, false},
        {"replace then cancel", old, u"更换"_s, true, false, fresh, old, false, false},
        {"replace, deletion fails", old, u"更换"_s, false, true, fresh, old, false, true},
        {"clear", old, u"清空"_s, true, true, fresh, QString(), true, false},
        {"clear, deletion fails", old, u"清空"_s, false, true, fresh, old, false, true},
    };
    for (const Case& c : cases) {
        // The stubs belong to the fixture and carry over from row to row, so their records and
        // answers are reset before the scene of each row is built.
        cloud->puts.clear();
        cloud->dels.clear();
        cloud->putAnswer = c.putAnswer;
        cloud->delAnswer = c.delAnswer;
        picker->answers.clear();
        // Exactly one answer is queued for a row; an empty list is how the picker reports that
        // nothing was chosen.
        picker->answers.push_back(c.picks ? QStringList{clip} : QStringList{});
        toasts.clear();
        AppScene scene(videoDoc(c.src, u"true"_s, u"true"_s));
        // Defined before the component is shown or driven, so that the handler is there when the
        // event fires. The 3 in the name is the component id from videoDoc().
        auto* changed = scene.lib->define(u"__cpe3_onVideoChange"_s);
        show(scene);
        auto* video = static_cast<VideoT*>(scene.byId(3));
        // The steps are called directly, without going through the buttons and the menu. "upload"
        // is this table's own word, while the other values are passed on as the menu's choices.
        if (c.step == u"upload"_s)
            video->uploadStep();
        else
            video->menuStep(c.step);
        settle(scene.host);
        // value_or() makes a missing src and an empty one count as the same cleared state.
        EXPECT_EQ(video->src.value_or(QString()), c.srcAfter) << c.what;
        EXPECT_EQ(changed->calls.size(), c.raised ? 1u : 0u) << c.what;
        // Counts this one message only, so other toasts raised along the way do not affect the
        // result.
        EXPECT_EQ(std::count(toasts.begin(), toasts.end(), u"清空源视频失败"_s), c.failureTip ? 1 : 0) << c.what;
        if (!c.srcAfter.isEmpty()) {
            EXPECT_EQ(video->player()->dataSource(), c.srcAfter) << c.what;
        }
        // The clearing rows have picks set to true as well, so the step has to be ruled out
        // separately: clearing must not upload even with an answer waiting in the picker.
        const bool uploads = c.picks && c.step != u"清空"_s;
        // Fatal on a mismatch, because puts[0] is read right after it.
        ASSERT_EQ(cloud->puts.size(), uploads ? 1u : 0u) << c.what;
        if (uploads) {
            // Only the ending is compared: the picked file's name after an underscore. What comes
            // before it is left open.
            EXPECT_TRUE(cloud->puts[0].endsWith(u"_clip.mp4"_s)) << cloud->puts[0].toStdString();
        }
    }
    // Video files are asked for, with no album notice before the picker.
    ASSERT_FALSE(picker->requests.empty());
    // The requests are not cleared between the rows, so this looks at the latest one of the whole
    // loop.
    EXPECT_EQ(picker->requests.back().kind, platform::FileKind::Video);
    EXPECT_FALSE(picker->requests.back().multiple);
    EXPECT_FALSE(picker->requests.back().readData);
}

TEST(VideoDocuments, EventIsListedAmongAllKeysOnly) {
    // This test does not use the fixture, so it has to register the component types itself before
    // create() can find one.
    registerComponentFamilies();
    const ComponentRef video = ComponentTypeTable::create(u"VideoT"_s);
    const KeyValueTypes all{{u"src"_s, u"String"_s},
                            {u"usingDiVazuCloudStorage"_s, u"bool"_s},
                            {u"allowEditing"_s, u"bool"_s},
                            {u"onVideoChange"_s, u"Function"_s}};
    EXPECT_EQ(video->getKeyValueType(ComponentKeyType::all), all);
    EXPECT_TRUE(video->getKeyValueType(ComponentKeyType::function).empty());
    EXPECT_TRUE(video->getKeyValueType(ComponentKeyType::widget).empty());
    EXPECT_EQ(video->getValueType(u"onVideoChange"_s), u"Function"_s);
    // The event is listed with a type, but a component without a handler still reads as null under
    // its name.
    EXPECT_TRUE(video->getValue(u"onVideoChange"_s).isNull());
}

namespace {

// One second of a quiet 440 Hz tone as 8 kHz 16-bit mono PCM in a WAV file.
QByteArray toneWav() {
    constexpr int rate = 8000;
    QByteArray pcm;
    QDataStream samples(&pcm, QIODevice::WriteOnly);
    // WAV data is little-endian while QDataStream writes big-endian by default, so both streams
    // have to be switched.
    samples.setByteOrder(QDataStream::LittleEndian);
    // 8000 samples of two bytes make 16000 bytes. The amplitude of 2000, out of a possible 32767,
    // keeps the tone quiet.
    for (int i = 0; i < rate; ++i)
        samples << qint16(2000 * std::sin(2 * M_PI * 440 * i / rate));
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // The chunk tags are written raw, because streaming a C string with << would put its length in
    // front.
    out.writeRawData("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header give 36, so 16000 bytes of samples make 16036.
    out << quint32(36 + pcm.size());
    out.writeRawData("WAVEfmt ", 8);
    // In order: format chunk length 16, format 1 for PCM, one channel, 8000 samples a second,
    // 16000 bytes a second, 2 bytes a sample frame and 16 bits a sample. A change to the channels
    // or the sample width has to be carried through the byte rate and the frame size as well.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(pcm.size());
    out.writeRawData(pcm.constData(), int(pcm.size()));
    return wav;
}

// Waits on the real event loop: Qt Multimedia answers from its own threads.
bool waitFor(const std::function<bool()>& done) {
    return testsupport::spinUntil(done);
}

} // namespace

TEST(QtVideoPlayer, PlaysAGeneratedFileAndReportsBadOnes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath(u"tone.wav"_s);
    const QString bad = dir.filePath(u"broken.mp4"_s);
    {
        // The inner block closes both files at its end, so their contents are written out before a
        // player opens them.
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(toneWav());
        QFile b(bad);
        ASSERT_TRUE(b.open(QIODevice::WriteOnly));
        b.write(QByteArray(4096, 'x'));
    }
    struct Case {
        QString address;
        bool ready;
    };
    // One file that plays and three kinds of failure: contents that are no video, an empty
    // address, and a network address expected to refuse. All of the failures must arrive through
    // the same callback.
    const Case cases[] = {
        {good, true},
        {bad, false},
        {QString(), false},
        {u"http://127.0.0.1:9/none.mp4"_s, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<VideoPlayer> player = makeQtVideoPlayer(c.address);
        // An optional, so that "no answer yet" can be told apart from an answer of false.
        std::optional<bool> ready;
        int notes = 0;
        player->addListener([&notes] { ++notes; });
        player->initialize([&ready](bool r) { ready = r; });
        EXPECT_FALSE(ready) << "loading answers later, never inside the call";
        // Fatal on a timeout, since *ready is read on the next line.
        ASSERT_TRUE(waitFor([&] { return ready.has_value(); })) << c.address.toStdString();
        EXPECT_EQ(*ready, c.ready) << c.address.toStdString();
        // The error has to be set exactly when loading failed: a ready player with an error is as
        // wrong as a failed one without.
        EXPECT_EQ(player->error().has_value(), !c.ready)
            << c.address.toStdString() << " " << player->error().value_or(QString()).toStdString();
        if (!c.ready) continue;
        EXPECT_GT(notes, 0);
        player->play();
        EXPECT_TRUE(waitFor([&] { return player->isPlaying(); })) << "the generated tone plays";
        // Playing, the player reports its progress.
        const int before = notes;
        EXPECT_TRUE(waitFor([&] { return notes >= before + 3; }));
        player->pause();
        // Waited for rather than checked at once, because the backend may take a moment to report
        // the new state.
        EXPECT_TRUE(waitFor([&] { return !player->isPlaying(); }));
    }
}
