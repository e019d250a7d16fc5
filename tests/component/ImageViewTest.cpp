// The network image as a user meets it: the address it fetches in each mode and width, its edit control, and the
// upload, replacement and clearing steps against recorded cloud files and a scripted picker.
#include "CloudFilesStub.h"
#include "ComponentScriptStub.h"

#include "component/middleWidget/CloudFiles.h"
#include "component/widget/ImageT.h"
#include "engine/EditingEnvironmentType.h"
#include "engine/VarnToast.h"
#include "kit/material/Buttons.h"
#include "kit/material/Menus.h"
#include "kit/painting/ImageProvider.h"
#include "platform/FilePicker.h"
#include "platform/Services.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

using namespace Qt::Literals::StringLiterals;
using base::Value;
using component_test::AppScene;
using component_test::FakeCloud;
using component_test::installFakeCloud;

namespace {

// Notes each requested address and never calls the callbacks, so no fetch in these tests ever
// completes or fails. The returned function does nothing, but it must be callable, since calling
// an empty std::function throws.
class RecordingImageLoader final : public kit::ImageNetworkLoader {
public:
    std::vector<QString> urls;
    std::function<void()> fetch(const QString& url, const std::map<QString, QString>&, Callbacks) override {
        urls.push_back(url);
        return [] {};
    }
};

// Swaps the process-wide loader, services, cloud files and toast sink for recording ones around
// each test, and puts them back or clears them afterwards. The tests script the answers through
// picker and cloud, then read what was requested from the same objects.
class ImageViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A picture cached by an earlier test could be shown without a fetch, and the loader would
        // then miss the address.
        kit::ImageCache::instance().clear();
        kit::ImageNetworkLoader::setCurrent(loader);
        saved = platform::services();
        platform::Services services = platform::Services::standIns();
        services.filePicker = picker;
        platform::installServices(services);
        installFakeCloud(cloud);
        toasts.clear();
        // The sink captures this fixture, so TearDown has to take it out before the fixture is
        // destroyed.
        previousSink = VarnToast::setSink([this](const ToastRequest& r) { toasts.push_back(r.text); });
        // The assertions come after the replacements: GoogleTest runs TearDown even when SetUp
        // fails fatally, and by now saved and previousSink hold what it restores.
        ASSERT_TRUE(dir.isValid());
        picture = dir.filePath(u"shop.png"_s);
        QFile f(picture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The content is no picture. The tests use the file's path and name, which comes back as
        // the ending of the upload name.
        f.write("not read here");
    }
    void TearDown() override {
        VarnToast::setSink(previousSink);
        setComponentCloudFiles({});
        platform::installServices(saved);
        kit::ImageNetworkLoader::setCurrent(nullptr);
        kit::ImageCache::instance().clear();
    }

    // Builds the document of an image with id 3. The cloud and editing arguments are pasted in as
    // bare JSON, so they must be true, false or null; src goes between quotes unescaped, so it
    // must hold no quotes or backslashes.
    static QString imageDoc(const QString& src, const QString& cloud, const QString& editing) {
        return uR"({"componentType":"ImageT","componentId":3,"src":")"_s + src +
               uR"(","scale":1.0,"excludeFromSemantics":false,"width":200.0,"height":100.0,"alignment":"center",
               "matchTextDirection":false,"gaplessPlayback":false,"isAntiAlias":false,"usingDiVazuCloudStorage":)"_s +
               cloud + uR"(,"allowEditing":)"_s + editing + u"}"_s;
    }

    // The three helpers are shared pointers because they are handed to global setters while the
    // tests keep using them.
    std::shared_ptr<RecordingImageLoader> loader = std::make_shared<RecordingImageLoader>();
    std::shared_ptr<platform::ScriptedFilePicker> picker = std::make_shared<platform::ScriptedFilePicker>();
    std::shared_ptr<FakeCloud> cloud = std::make_shared<FakeCloud>();
    platform::Services saved;
    VarnToast::Sink previousSink;
    std::vector<QString> toasts;
    QTemporaryDir dir;
    QString picture;
};

} // namespace

TEST_F(ImageViewTest, FetchedAddressAndControlFollowTheMode) {
    const QString bucket = cloudBucketBaseUrl();
    // The addresses below are built by plain joining, which needs the slash at the end of the
    // base.
    ASSERT_TRUE(bucket.endsWith(u'/'));
    const QString stored = bucket + u"varnAppCloudStorage/1/a.png"_s;
    enum class Control { none, upload, menu };
    struct Case {
        QString src;
        QString cloud;
        QString editing;
        QString fetched;
        Control control;
    };
    // The scene is 375.9 wide and the query asks for 375: the fraction is dropped, not rounded,
    // and the document's own width of 200 plays no part.
    const QString query = u"?x-oss-process=image/resize,w_375,m_lfit"_s;
    // Cloud storage has to be exactly true for a query or a control to appear, while editing is
    // allowed unless it is false, so null shows the menu. An address outside the bucket keeps its
    // menu but is fetched unchanged.
    const Case cases[] = {
        {stored, u"false"_s, u"true"_s, stored, Control::none},
        {stored, u"null"_s, u"true"_s, stored, Control::none},
        {stored, u"true"_s, u"null"_s, stored + query, Control::menu},
        {stored, u"true"_s, u"false"_s, stored + query, Control::none},
        {u"https://example.com/b.png"_s, u"true"_s, u"true"_s, u"https://example.com/b.png"_s, Control::menu},
        {QString(), u"true"_s, u"true"_s, QString(), Control::upload},
    };
    for (const auto& c : cases) {
        loader->urls.clear();
        // Neighbouring cases fetch the same address, so a cached entry from one could hide the
        // request of the next.
        kit::ImageCache::instance().clear();
        AppScene scene(imageDoc(c.src, c.cloud, c.editing), {375.9, 300});
        scene.show();
        const auto where = (c.src + u" cloud="_s + c.cloud + u" editing="_s + c.editing).toStdString();
        if (c.fetched.isEmpty())
            EXPECT_TRUE(loader->urls.empty()) << where;
        else
            EXPECT_EQ(loader->urls, std::vector<QString>{c.fetched}) << where;
        // Both controls contain one IconButton, and only the menu adds a PopupMenuButton. The two
        // counts together tell them apart: 0 and 0 for none, 1 and 0 for upload, 1 and 1 for menu.
        EXPECT_EQ(scene.host.findElementsOfType<kit::IconButton>().size(), c.control == Control::none ? 0u : 1u)
            << where;
        EXPECT_EQ(scene.host.findElementsOfType<kit::PopupMenuButton<QString>>().size(),
                  c.control == Control::menu ? 1u : 0u)
            << where;
    }
}

TEST_F(ImageViewTest, EachLayoutPassAsksForItsOwnWidthOnce) {
    const QString stored = cloudBucketBaseUrl() + u"varnAppCloudStorage/1/a.png"_s;
    // An unbounded width cannot go into the query, so 300 stands in for it.
    EXPECT_EQ(ImageT::cloudDisplayAddress(stored, kit::kInfinity),
              stored + u"?x-oss-process=image/resize,w_300,m_lfit"_s);
    EXPECT_EQ(ImageT::cloudDisplayAddress(stored, 375.9), stored + u"?x-oss-process=image/resize,w_375,m_lfit"_s);
    EXPECT_EQ(ImageT::cloudDisplayAddress(u"https://example.com/b.png"_s, 200), u"https://example.com/b.png"_s);
    // An address with a query of its own gets the step as one more parameter.
    EXPECT_EQ(ImageT::cloudDisplayAddress(stored + u"?v=2"_s, 200),
              stored + u"?v=2&x-oss-process=image/resize,w_200,m_lfit"_s);

    AppScene scene(imageDoc(stored, u"true"_s, u"false"_s), {320, 300});
    scene.show();
    scene.host.setSize({500, 300});
    // Each size is settled before the next is set, so that every width gets a layout pass and a
    // request of its own.
    scene.host.pumpAndSettle();
    scene.host.setSize({410, 300});
    scene.host.pumpAndSettle();
    // More than three requests are accepted; what counts is that the first carries 320, the last
    // 410, and none has the resize step twice.
    ASSERT_GE(loader->urls.size(), 3u);
    EXPECT_EQ(loader->urls.front(), stored + u"?x-oss-process=image/resize,w_320,m_lfit"_s);
    EXPECT_EQ(loader->urls.back(), stored + u"?x-oss-process=image/resize,w_410,m_lfit"_s);
    for (const QString& url : loader->urls)
        EXPECT_EQ(url.count(u"x-oss-process"_s), 1) << url.toStdString();

    // Unbounded across a row: the storage is asked for 300 pixels.
    loader->urls.clear();
    kit::ImageCache::instance().clear();
    // The width entry is removed from the image so that nothing but the row decides its
    // constraint. The replaced text has to match imageDoc's spelling exactly, or the width would
    // stay.
    AppScene row(u"{\"componentType\":\"RowT\",\"componentId\":5,\"children\":["_s +
                 imageDoc(stored, u"true"_s, u"false"_s).replace(u"\"width\":200.0,"_s, QString()) + u"]}"_s);
    row.show();
    ASSERT_FALSE(loader->urls.empty());
    EXPECT_EQ(loader->urls.back(), stored + u"?x-oss-process=image/resize,w_300,m_lfit"_s);
}

// Runs each edit step against scripted answers and compares the stored address, the event, the
// toast and the cloud calls. The expected deletions and uploads are worked out from the case's
// inputs instead of being listed in the table.
TEST_F(ImageViewTest, UploadReplaceAndClearStoreTheAddressAndRaiseTheEvent) {
    const QString old = cloudBucketBaseUrl() + u"varnAppCloudStorage/1/old.png"_s;
    const QString fresh = cloudBucketBaseUrl() + u"varnAppCloudStorage/1/new.png"_s;
    struct Case {
        const char* what;
        QString src;
        QString step; // "upload" or a menu choice
        // The scripted outcomes: delAnswer is the reply to a deletion, picks set to false makes
        // the picker return an empty list, as on cancelling, and an empty putAnswer stands for a
        // failed upload.
        bool delAnswer;
        bool picks;
        QString putAnswer;
        QString srcAfter;
        bool raised;
        bool failureTip;
    };
    // A replacement uploads before it deletes: cancelling or a failed upload keeps the picture and its file.
    const Case cases[] = {
        {"upload", QString(), u"upload"_s, true, true, fresh, fresh, true, false},
        {"upload fails", QString(), u"upload"_s, true, true, QString(), QString(), false, false},
        {"upload cancelled", QString(), u"upload"_s, true, false, fresh, QString(), false, false},
        {"replace", old, u"更换"_s, true, true, fresh, fresh, true, false},
        {"replace then cancel", old, u"更换"_s, true, false, fresh, old, false, false},
        {"replace, upload fails", old, u"更换"_s, true, true, QString(), old, false, false},
        {"replace, deletion fails", old, u"更换"_s, false, true, fresh, old, false, true},
        {"clear", old, u"清空"_s, true, true, fresh, QString(), true, false},
        {"clear outside the bucket", u"https://example.com/b.png"_s, u"清空"_s, true, true, fresh, QString(), true,
         false},
        {"clear, deletion fails", old, u"清空"_s, false, true, fresh, old, false, true},
        {"unknown choice", old, u"别的"_s, true, true, fresh, old, false, false},
    };
    for (const auto& c : cases) {
        // One stub serves all the cases, so its records are emptied and its answers set anew
        // before each scene.
        cloud->puts.clear();
        cloud->dels.clear();
        cloud->putApps.clear();
        cloud->putAnswer = c.putAnswer;
        cloud->delAnswer = c.delAnswer;
        // An answer that one case left unused must not be handed to the next.
        picker->answers.clear();
        picker->answers.push_back(c.picks ? QStringList{picture} : QStringList{});
        toasts.clear();
        AppScene scene(imageDoc(c.src, u"true"_s, u"true"_s));
        // The handler is defined before the scene is shown. The 3 in its name is the componentId
        // that imageDoc gives the image.
        auto* changed = scene.lib->define(u"__cpe3_onImageChange"_s);
        scene.show();
        auto* image = static_cast<ImageT*>(scene.byId(3));
        // The steps are called directly, without a tap, which also lets the table try a menu
        // choice that the image does not know.
        if (c.step == u"upload"_s)
            image->uploadStep();
        else
            image->menuStep(c.step);
        scene.host.pump();
        // A cleared image may hold no address or an empty one; value_or makes both compare equal
        // to the empty string.
        EXPECT_EQ(image->src.value_or(QString()), c.srcAfter) << c.what;
        EXPECT_EQ(changed->calls.size(), c.raised ? 1u : 0u) << c.what;
        EXPECT_EQ(std::count(toasts.begin(), toasts.end(), u"清空源图像失败"_s), c.failureTip ? 1 : 0) << c.what;
        // A replacement reaches the deletion only after a picture was picked and uploaded, so a
        // cancelled or failed one must leave dels empty.
        const bool replaced = c.step == u"更换"_s && c.picks && !c.putAnswer.isEmpty();
        std::vector<QString> deleted;
        // Clearing tries the deletion even for an address outside the bucket.
        if (c.step == u"清空"_s || replaced) deleted.push_back(c.src);
        // A replacement whose old file stays takes its fresh upload back.
        if (replaced && !c.delAnswer) deleted.push_back(c.putAnswer);
        EXPECT_EQ(cloud->dels, deleted) << c.what;
        const bool uploads = (c.step == u"upload"_s || c.step == u"更换"_s) && c.picks;
        // Fatal on a mismatch, because the checks below index the first upload.
        ASSERT_EQ(cloud->puts.size(), uploads ? 1u : 0u) << c.what;
        if (uploads) {
            EXPECT_TRUE(cloud->puts[0].endsWith(u"_shop.png"_s)) << cloud->puts[0].toStdString();
            // The upload name starts with a number before its first underscore. A prefix that is
            // no number converts to 0 and fails the comparison.
            EXPECT_GT(cloud->puts[0].section(u'_', 0, 0).toLongLong(), 1600000000000LL);
            EXPECT_EQ(cloud->putApps[0], scene.app) << "uploads go to the image's application";
        }
    }
    // The picker was asked for one picture, as a stream.
    ASSERT_FALSE(picker->requests.empty());
    EXPECT_EQ(picker->requests.back().kind, platform::FileKind::Image);
    EXPECT_FALSE(picker->requests.back().multiple);
    EXPECT_FALSE(picker->requests.back().readData);
}

// Taps the real control, once in a running scene, where the upload goes through, and once in the
// designer, where it must not start.
TEST_F(ImageViewTest, UploadButtonTapRunsTheStepOnlyAtRunTime) {
    cloud->putAnswer = cloudBucketBaseUrl() + u"varnAppCloudStorage/1/new.png"_s;
    picker->answers.push_back({picture});
    AppScene scene(imageDoc(QString(), u"true"_s, u"true"_s));
    scene.show();
    // The empty address shows the placeholder, which the control lies over.
    kit::ImageCache::instance().flushDecodes();
    scene.host.pumpAndSettle();
    scene.host.tap({24, 24});
    scene.host.pumpAndSettle();
    EXPECT_EQ(picker->requests.size(), 1u);
    EXPECT_EQ(static_cast<ImageT*>(scene.byId(3))->src.value_or(QString()), cloud->putAnswer);

    // In the designer the control shows, but taps reach nothing.
    AppT* design = app_edit();
    const ComponentRef designed = Component::parseJson(
        design, base::jsonDecode(imageDoc(QString(), u"true"_s, u"true"_s)), design->editCpe(), u"child"_s);
    ASSERT_TRUE(designed);
    kit::OffscreenHost host({400, 300});
    // Aligning to the top left puts the control under the same point that was tapped in the
    // running scene.
    host.setRoot(kit::make<kit::Align>({.alignment = kit::Alignment::topLeft(), .child = designed->builder()}));
    kit::ImageCache::instance().flushDecodes();
    host.pumpAndSettle();
    // The control has to be present, or the tap below would prove nothing.
    EXPECT_EQ(host.findElementsOfType<kit::IconButton>().size(), 1u);
    host.tap({24, 24});
    host.pumpAndSettle();
    // Still the single request of the running scene, so the designer's tap never reached the
    // picker.
    EXPECT_EQ(picker->requests.size(), 1u);
}

TEST_F(ImageViewTest, OneEditRunsAtATime) {
    // With hold set, the stub parks the upload in held until the test resumes it, which leaves
    // time to try other steps in between.
    cloud->hold = true;
    cloud->putAnswer = cloudBucketBaseUrl() + u"varnAppCloudStorage/1/new.png"_s;
    // Two answers for three upload calls: the middle call is turned away before it reaches the
    // picker.
    picker->answers = {{picture}, {picture}};
    AppScene scene(imageDoc(QString(), u"true"_s, u"true"_s));
    auto* changed = scene.lib->define(u"__cpe3_onImageChange"_s);
    scene.show();
    auto* image = static_cast<ImageT*>(scene.byId(3));
    image->uploadStep();
    ASSERT_TRUE(cloud->held);
    // While the upload runs, a second one and a clearing do nothing.
    image->uploadStep();
    image->menuStep(u"清空"_s);
    EXPECT_EQ(picker->requests.size(), 1u);
    EXPECT_TRUE(cloud->dels.empty());
    // The handle is taken out of held before it is resumed, so held is empty again and the later
    // assertion can only see the second upload.
    std::exchange(cloud->held, {}).resume();
    scene.host.pump();
    EXPECT_EQ(image->src.value_or(QString()), cloud->putAnswer);
    EXPECT_EQ(changed->calls.size(), 1u);
    // Once it has ended the next one starts.
    image->uploadStep();
    EXPECT_EQ(picker->requests.size(), 2u);
    ASSERT_TRUE(cloud->held);
    // The second upload is resumed as well, so the test does not end with it still suspended.
    std::exchange(cloud->held, {}).resume();
}
