/*
 * Follows pictures from their source through the cache to the painted pixels, using PNG data made
 * on the spot and a network loader that the tests answer by hand. The usual course is to set a
 * root, complete the fetch if there is one, flush the decodes, pump a frame and then check sizes,
 * pixels, cache contents or reported errors. The cache, the current loader, the asset root and the
 * error listeners are shared by the whole process, so the fixture sets them up and puts them back
 * around each test. Two short tests on avatars and theme brightness round it off.
 */
#include "kit/widgets/Image.h"
#include "KitPrinters.h"
#include "kit/foundation/KitErrors.h"
#include "kit/host/OffscreenHost.h"
#include "kit/material/CircleAvatar.h"
#include "kit/material/Theme.h"
#include "kit/widgets/Basic.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace kit;
using namespace Qt::Literals::StringLiterals;

namespace {

// PNG is lossless, so the tests can compare a painted pixel with the fill colour exactly. The
// buffer writes into the byte array, which is complete once save returns.
QByteArray pngBytes(QSize size, QColor color) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A network loader the test answers by hand.
class FakeImageLoader : public ImageNetworkLoader {
public:
    // Shared by the list and the cancel function, so a test can still read the flag after the
    // widget that asked for the picture has gone.
    struct Fetch {
        QString url{};
        Callbacks callbacks{};
        bool cancelled = false;
    };
    std::vector<std::shared_ptr<Fetch>> fetches{};
    // Nothing is answered here: the callbacks are kept until a test calls them, which lets it
    // choose the moment and the outcome. The headers are ignored.
    std::function<void()> fetch(const QString& url, const std::map<QString, QString>&, Callbacks callbacks) override {
        auto f = std::make_shared<Fetch>(Fetch{url, std::move(callbacks)});
        fetches.push_back(f);
        // Cancelling only sets the flag. The entry stays in the list, so indices into it remain
        // valid.
        return [f] { f->cancelled = true; };
    }
};

// Each test starts with an empty cache, the default budget and a fake loader.
class ImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Pictures left by an earlier test would otherwise be served from the cache and no load
        // would happen.
        ImageCache::instance().clear();
        ImageCache::instance().setMaximumSizeBytes(100 << 20);
        ImageNetworkLoader::setCurrent(loader);
        // The listener writes to a member of this fixture, so TearDown has to remove it before the
        // fixture is destroyed.
        errorListener = KitErrors::addListener([this](const KitErrorDetails& d) { channel.push_back(d.message); });
    }
    void TearDown() override {
        KitErrors::removeListener(errorListener);
        ImageNetworkLoader::setCurrent(nullptr);
        AssetImage::setAssetRoot({});
        ImageCache::instance().clear();
        ImageCache::instance().setMaximumSizeBytes(100 << 20);
    }
    // The order matters: the decodes must be finished before the pump, so that the frame it builds
    // already has the picture.
    void settle(OffscreenHost& host) {
        ImageCache::instance().flushDecodes();
        host.pump();
    }
    std::shared_ptr<FakeImageLoader> loader = std::make_shared<FakeImageLoader>();
    std::vector<QString> channel{};
    int errorListener = 0;
    const KeyRef key = valueKey(u"img"_s);
};

TEST_F(ImageTest, EverySourceShowsItsPictureAtItsSize) {
    QTemporaryDir dir;
    // Twice as wide as high, so that swapped dimensions would be noticed.
    const QByteArray red = pngBytes({40, 20}, Qt::red);
    const QString file = dir.filePath(u"red.png"_s);
    {
        // The inner scope closes the file, which flushes it to disk before it is copied below.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(red);
    }
    // An asset of package shop named img/red.png is looked up under packages/shop/ in the asset
    // root.
    QDir(dir.path()).mkpath(u"packages/shop/img"_s);
    QFile::copy(file, dir.filePath(u"packages/shop/img/red.png"_s));
    AssetImage::setAssetRoot(dir.path());

    struct Case {
        const char* name;
        WidgetRef widget;
    };
    const Case cases[] = {
        {"memory", Image::memory(red, {.key = key})},
        {"file", Image::file(file, {.key = key})},
        {"asset of a package", Image::asset(u"img/red.png"_s, {.key = key}, u"shop"_s)},
        {"network", Image::network(u"http://img.test/red.png"_s, {.key = key})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OffscreenHost host({200, 200});
        host.setRoot(make<Align>({.alignment = Alignment::topLeft(), .child = c.widget}));
        // Only the network case, which comes last, has a fetch to answer; for the other sources
        // the list is still empty.
        if (!loader->fetches.empty() && !loader->fetches.back()->cancelled)
            loader->fetches.back()->callbacks.onDone(red);
        settle(host);
        EXPECT_EQ(host.sizeOf(key), Size(40, 20));
        EXPECT_EQ(host.pixel(20, 10), QColor(Qt::red));
        EXPECT_TRUE(channel.empty());
    }
    // A scale of 2 halves the logical size.
    OffscreenHost host({200, 200});
    host.setRoot(make<Align>({.alignment = Alignment::topLeft(), .child = Image::memory(red, {.key = key}, 2)}));
    settle(host);
    EXPECT_EQ(host.sizeOf(key), Size(20, 10));
    // An asset name cannot climb out of its root.
    EXPECT_EQ(AssetImage(u"../../etc/passwd"_s).resolvedPath(), dir.path() + u"/etc/passwd"_s);
}

TEST_F(ImageTest, ProgressThenImageThenNoProgress) {
    // Gets one entry for each call of the loading builder, so its length also counts the builds.
    std::vector<std::optional<ImageChunkEvent>> seen{};
    OffscreenHost host({200, 200});
    host.setRoot(make<Align>(
        {.alignment = Alignment::topLeft(),
         .child = Image::network(u"http://img.test/a.png"_s,
                                 {.key = key,
                                  .loadingBuilder = [&seen](BuildContext&, WidgetRef child,
                                                            const std::optional<ImageChunkEvent>& progress) {
                                      seen.push_back(progress);
                                      return child;
                                  }})}));
    ASSERT_EQ(loader->fetches.size(), 1u);
    auto& fetch = *loader->fetches[0];
    // Pumping after each report gives each its own build. The four calls are the first build, the
    // two reports and the arrival of the picture.
    fetch.callbacks.onProgress(50, 200);
    host.pump();
    // No total is given, as when the length of a download is unknown; the builder must see that as
    // an empty value and not as zero.
    fetch.callbacks.onProgress(120, std::nullopt);
    host.pump();
    fetch.callbacks.onDone(pngBytes({10, 10}, Qt::blue));
    settle(host);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], std::nullopt);
    EXPECT_EQ(seen[1], (ImageChunkEvent{50, 200}));
    EXPECT_EQ(seen[2], (ImageChunkEvent{120, std::nullopt}));
    // Progress is empty again at the end, just as before the first report, so the value alone does
    // not tell a builder whether loading has begun or is over.
    EXPECT_EQ(seen[3], std::nullopt);
    EXPECT_EQ(host.pixel(5, 5), QColor(Qt::blue));
}

TEST_F(ImageTest, FailuresGoToTheErrorBuilderOrTheErrorChannel) {
    // The message becomes the key of the box, so finding the box by that key also proves that the
    // right text was passed on.
    auto errorView = [](BuildContext&, const QString& error) -> WidgetRef {
        return make<SizedBox>({.key = valueKey(error), .width = 7, .height = 7});
    };
    OffscreenHost host({200, 200});
    host.setRoot(make<Align>(
        {.child = Image::network(u"http://img.test/missing.png"_s, {.key = key, .errorBuilder = errorView})}));
    loader->fetches[0]->callbacks.onError(u"HTTP 404"_s);
    host.pump();
    EXPECT_EQ(host.sizeOf(valueKey(u"HTTP 404"_s)), Size(7, 7));
    // An error builder takes the failure over, so nothing is reported on the channel.
    EXPECT_TRUE(channel.empty());

    // Bytes that are no picture, without an error builder: an empty box and a message on the channel.
    host.setRoot(make<Align>({.child = Image::memory("not a picture", {.key = key})}));
    settle(host);
    EXPECT_EQ(host.sizeOf(key), Size(0, 0));
    ASSERT_EQ(channel.size(), 1u);
    EXPECT_TRUE(channel[0].startsWith(u"cannot decode image data"_s));

    // A missing file and no network loader fail alike.
    ImageNetworkLoader::setCurrent(nullptr);
    host.setRoot(make<Column>({.children = {Image::file(u"/no/such/file.png"_s, {.errorBuilder = errorView}),
                                            Image::network(u"http://x.test/a.png"_s, {.errorBuilder = errorView})}}));
    settle(host);
    EXPECT_EQ(host.findElementsOfType<SizedBox>().size(), 2u);
    // Still the one message from the undecodable bytes: both new failures went to their error
    // builders.
    EXPECT_EQ(channel.size(), 1u);
}

TEST_F(ImageTest, DecodesAtTheTargetSizeAndCancelsWhenGone) {
    const QByteArray wide = pngBytes({400, 200}, Qt::green);
    struct Case {
        std::optional<int> w, h;
        Size expected;
    };
    // A single target side keeps the proportions: 400 x 200 at width 40 is a tenth, so 20 high,
    // and at height 50 a quarter, so 100 wide. With both sides given the picture takes exactly
    // those, 30 x 30, whatever its shape.
    for (const Case& c :
         {Case{40, std::nullopt, {40, 20}}, Case{std::nullopt, 50, {100, 50}}, Case{30, 30, {30, 30}}}) {
        OffscreenHost host({800, 600});
        host.setRoot(make<Align>({.child = Image::memory(wide, {.key = key, .cacheWidth = c.w, .cacheHeight = c.h})}));
        settle(host);
        EXPECT_EQ(host.sizeOf(key), c.expected);
    }
    // The same bytes decoded at three target sizes make three cache entries.
    EXPECT_EQ(ImageCache::instance().currentSize(), 3);

    OffscreenHost host({200, 200});
    host.setRoot(Image::network(u"http://img.test/slow.png"_s));
    ASSERT_EQ(loader->fetches.size(), 1u);
    // Replacing the root removes the only widget waiting for the picture, which must cancel the
    // fetch still under way.
    host.setRoot(SizedBox::shrink());
    EXPECT_TRUE(loader->fetches[0]->cancelled);
}

TEST_F(ImageTest, CacheKeepsRecentImagesWithinItsByteBudget) {
    auto& cache = ImageCache::instance();
    // The cache counts decoded pixels at 4 bytes each, not PNG bytes: 20 * 20 * 4 = 1600. The
    // budget of 3210 holds two such pictures and leaves 10 bytes, too few for a third.
    const qint64 one = 20 * 20 * 4;
    cache.setMaximumSizeBytes(2 * one + 10);
    // Loads a picture to the end and returns its cache key. The key follows from the content, so a
    // new source with equal bytes finds the same entry; the repeated load of red below relies on
    // that.
    auto load = [&](QColor color, QSize size = {20, 20}) {
        auto source = MemoryImage::make(pngBytes(size, color));
        auto completer = cache.resolve(source);
        cache.flushDecodes();
        EXPECT_TRUE(completer->image().has_value());
        return ImageCache::entryKey(*source, {}, {});
    };
    const QString a = load(Qt::red), b = load(Qt::green);
    EXPECT_EQ(cache.currentSizeBytes(), 2 * one);
    // Using a makes b the oldest, so c pushes b out.
    cache.resolve(MemoryImage::make(pngBytes({20, 20}, Qt::red)));
    const QString c = load(Qt::blue);
    EXPECT_TRUE(cache.containsKey(a));
    EXPECT_FALSE(cache.containsKey(b));
    EXPECT_TRUE(cache.containsKey(c));
    EXPECT_EQ(cache.currentSizeBytes(), 2 * one);
    // A picture over the whole budget is delivered but not kept.
    const QString big = load(Qt::black, {40, 40});
    EXPECT_FALSE(cache.containsKey(big));
    EXPECT_EQ(cache.currentSize(), 2);
    // Lowering the budget evicts at once, without waiting for the next load: two pictures of 1600
    // bytes become one.
    cache.setMaximumSizeBytes(one);
    EXPECT_EQ(cache.currentSize(), 1);
    EXPECT_LE(cache.currentSizeBytes(), one);
}

TEST_F(ImageTest, CircleAvatarIsARoundColouredBoxWithItsChild) {
    OffscreenHost host({200, 200});
    const auto avatar = valueKey(u"avatar"_s);
    host.setRoot(make<Align>(
        {.alignment = Alignment::topLeft(),
         .child =
             make<CircleAvatar>({.key = avatar, .backgroundColor = Color(0xFF3F51B5), .child = SizedBox::square(4)})}));
    // The 4 pixel child does not shrink the avatar, which has a default diameter of 40.
    EXPECT_EQ(host.sizeOf(avatar), Size(40, 40));
    // This point is 15 from the centre, inside the radius of 20 but clear of the small child in
    // the middle. The point (1, 1) is about 27 from the centre and so outside the circle.
    EXPECT_EQ(host.pixel(20, 5), QColor(0x3F, 0x51, 0xB5));
    EXPECT_EQ(host.pixel(1, 1).alpha(), 0) << "the corners lie outside the circle";

    host.setRoot(make<Align>(
        {.alignment = Alignment::topLeft(),
         .child = make<CircleAvatar>(
             {.key = avatar, .backgroundImage = MemoryImage::make(pngBytes({8, 8}, Qt::red)), .radius = 30})}));
    settle(host);
    // A radius of 30 gives a diameter of 60, and the size of the 8 x 8 picture has no say in it.
    EXPECT_EQ(host.sizeOf(avatar), Size(60, 60));
    EXPECT_EQ(host.pixel(30, 30), QColor(Qt::red));
}

TEST(ThemeBrightness, EstimatesFromLuminance) {
    EXPECT_EQ(ThemeData::estimateBrightnessForColor(Colors::white), Brightness::light);
    EXPECT_EQ(ThemeData::estimateBrightnessForColor(Colors::black), Brightness::dark);
    // By the usual relative luminance formula this blue comes to about 0.29 and still counts as
    // dark, so the limit lies above that.
    EXPECT_EQ(ThemeData::estimateBrightnessForColor(Color(0xFF2196F3)), Brightness::dark);
    EXPECT_EQ(ThemeData::estimateBrightnessForColor(Colors::yellow), Brightness::light);
}

} // namespace
