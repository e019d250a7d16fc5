/*
 * Turns image providers into shared, cached streams of decoded images. ImageCache::resolve finds
 * or creates a completer and asks the provider to load; the encoded data goes to a small thread
 * pool for decoding, and the result is queued back to the UI thread, which completes the stream
 * and stores it. Loads in progress are held weakly and finished images strongly, within byte and
 * count limits that drop the least recently used. The maps have no lock, so resolving, sink
 * callbacks and delivery must run on the UI thread.
 */
#include "kit/painting/ImageProvider.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QThreadPool>
#include <QtGui/QImageReader>

#include <cmath>

namespace kit {

namespace {

// A function-local static is built on first use, so other static objects can set the loader during
// start-up. It stays null until setCurrent is called.
std::shared_ptr<ImageNetworkLoader>& currentImageLoader() {
    static std::shared_ptr<ImageNetworkLoader> loader{};
    return loader;
}

QString& imageAssetRoot() {
    static QString root{};
    return root;
}

// Hands a file or bytes to the decoder at once: nothing to wait for before the worker thread.
std::function<void()> deliverEncoded(const ImageProvider::Sink& sink, EncodedImage encoded) {
    // Any sink callback may be unset, so it is tested before the call.
    if (sink.onEncoded) sink.onEncoded(std::move(encoded));
    // The data is handed over before this returns, so cancelling has nothing to do.
    return [] {};
}

} // namespace

// NetworkImage::load asks for the loader each time, so a replacement serves later loads; null
// makes them report an error.
void ImageNetworkLoader::setCurrent(std::shared_ptr<ImageNetworkLoader> loader) {
    currentImageLoader() = std::move(loader);
}

std::shared_ptr<ImageNetworkLoader> ImageNetworkLoader::current() {
    return currentImageLoader();
}

ImageProviderRef NetworkImage::make(QString url, double scale, std::map<QString, QString> headers) {
    return std::make_shared<const NetworkImage>(std::move(url), scale, std::move(headers));
}

// The prefix keeps the kinds of provider apart. ImageCache::entryKey adds the target size and
// scale.
QString NetworkImage::cacheKey() const {
    return QStringLiteral("network:") + url_;
}

std::function<void()> NetworkImage::load(Sink sink) const {
    auto loader = ImageNetworkLoader::current();
    // This error is reported before load returns, so the caller's sink must be ready by then.
    if (url_.isEmpty() || !loader) {
        if (sink.onError)
            sink.onError(url_.isEmpty() ? QStringLiteral("no image address")
                                        : QStringLiteral("no network loader for images: ") + url_);
        return [] {};
    }
    ImageNetworkLoader::Callbacks callbacks;
    // Copies just the callback it needs, so the loader does not hold the whole sink.
    callbacks.onProgress = [onChunk = sink.onChunk](std::int64_t received, std::optional<std::int64_t> total) {
        if (onChunk) onChunk(ImageChunkEvent{received, total});
    };
    callbacks.onDone = [onEncoded = sink.onEncoded](QByteArray bytes) {
        if (onEncoded) onEncoded(EncodedImage{.bytes = std::move(bytes)});
    };
    callbacks.onError = sink.onError;
    // The returned function stops the transfer; resolve stores it as the completer's onCancel.
    return loader->fetch(url_, headers_, std::move(callbacks));
}

ImageProviderRef FileImage::make(QString path, double scale) {
    return std::make_shared<const FileImage>(std::move(path), scale);
}

QString FileImage::cacheKey() const {
    // A relative path and its absolute form share one entry. The key does not reflect the file's
    // contents, so a rewritten file keeps its cached image until that entry goes.
    return QStringLiteral("file:") + QFileInfo(path_).absoluteFilePath();
}

std::function<void()> FileImage::load(Sink sink) const {
    return deliverEncoded(sink, EncodedImage{.filePath = path_});
}

// The key hashes the member bytes_, since the parameter has been moved from by then; bytes_ must
// therefore stay declared before key_. Hashing the contents lets equal bytes share a cache entry,
// and doing it here does it once per object.
MemoryImage::MemoryImage(QByteArray bytes, double scale)
    : bytes_(std::move(bytes))
    , scale_(scale)
    , key_(QStringLiteral("memory:") +
           QString::fromLatin1(QCryptographicHash::hash(bytes_, QCryptographicHash::Sha1).toHex())) {}

ImageProviderRef MemoryImage::make(QByteArray bytes, double scale) {
    return std::make_shared<const MemoryImage>(std::move(bytes), scale);
}

std::function<void()> MemoryImage::load(Sink sink) const {
    // QByteArray shares its data, so this copy does not duplicate the bytes.
    return deliverEncoded(sink, EncodedImage{.bytes = bytes_});
}

ImageProviderRef AssetImage::make(QString name, QString package, double scale) {
    return std::make_shared<const AssetImage>(std::move(name), std::move(package), scale);
}

void AssetImage::setAssetRoot(const QString& root) {
    imageAssetRoot() = root;
}

QString AssetImage::assetRoot() {
    return imageAssetRoot();
}

QString AssetImage::resolvedPath() const {
    QString relative = package_.isEmpty() ? name_ : QStringLiteral("packages/") + package_ + u'/' + name_;
    // An asset name never leaves its root.
    relative = QDir::cleanPath(relative);
    // cleanPath has folded inner parent steps, so those left stand at the front. Package "a" with
    // name "../../../x" cleans to "../x" and ends as "x". Each pass cuts through the first slash.
    while (relative.startsWith(u'/') || relative.startsWith(QStringLiteral("../")))
        relative = relative.mid(relative.indexOf(u'/') + 1);
    const QString root = imageAssetRoot();
    // Without a root of its own the program finds its assets among its resources.
    if (root.isEmpty()) return QStringLiteral(":/") + relative;
    return root.endsWith(u'/') ? root + relative : root + u'/' + relative;
}

std::function<void()> AssetImage::load(Sink sink) const {
    return deliverEncoded(sink, EncodedImage{.filePath = resolvedPath()});
}

// ---- stream completer ----

int ImageStreamCompleter::addListener(Listener listener) {
    // Ids count upwards and are not reused, so a late removal cannot hit another listener. Nothing
    // is replayed here: for an image that has already arrived, the caller reads image().
    const int id = nextId_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void ImageStreamCompleter::removeListener(int id) {
    // Cancels only when a known listener was the last one and the load has neither image nor error
    // yet.
    if (!listeners_.erase(id) || !listeners_.empty() || image_ || error_) return;
    // Moved out before the call, so the running function survives if cancelling releases this
    // completer.
    if (auto cancel = std::move(onCancel)) cancel();
}

void ImageStreamCompleter::reportChunk(const ImageChunkEvent& chunk) {
    lastChunk_ = chunk;
    // Iterates over a copy, because a callback may add or remove listeners. One removed during the
    // round can still be called.
    const auto listeners = listeners_;
    for (const auto& [id, l] : listeners)
        if (l.onChunk) l.onChunk(chunk);
}

void ImageStreamCompleter::setImage(ImageInfo info) {
    // Set before the listeners run, so one that removes itself in its callback does not trigger a
    // cancel.
    image_ = std::move(info);
    onCancel = {};
    const auto listeners = listeners_;
    for (const auto& [id, l] : listeners)
        if (l.onImage) l.onImage(*image_);
}

void ImageStreamCompleter::setError(const QString& error) {
    error_ = error;
    // The load is over; dropping the function also releases whatever it captured.
    onCancel = {};
    const auto listeners = listeners_;
    for (const auto& [id, l] : listeners)
        if (l.onError) l.onError(error);
}

// ---- cache ----

ImageCache& ImageCache::instance() {
    static ImageCache cache;
    return cache;
}

// uiContext_ belongs to the thread that creates it, so the first call to instance() must come from
// the UI thread for results to arrive there.
ImageCache::ImageCache()
    : pool_(std::make_unique<QThreadPool>())
    , uiContext_(std::make_unique<QObject>()) {
    pool_->setMaxThreadCount(2);
    // A decode still running when the process exits would reach Qt's image plugins after they are gone and hang
    // the exit; the application's teardown waits for the decodes while Qt is still whole.
    qAddPostRoutine([] { instance().pool_->waitForDone(); });
}

ImageCache::~ImageCache() {
    // Waits first, because running decodes still use this object and uiContext_.
    pool_->waitForDone();
    // Results still queued for the UI thread are dropped with their context.
    uiContext_.reset();
}

QString ImageCache::entryKey(const ImageProvider& provider, int width, int height) {
    // arg applies to the suffix alone, so a percent sequence in a URL stays untouched. Width 200
    // without a height at scale 1 adds "@200x0*1".
    return provider.cacheKey() + QStringLiteral("@%1x%2*%3").arg(width).arg(height).arg(provider.scale());
}

bool ImageCache::containsKey(const QString& key) const {
    return done_.contains(key);
}

// Callers asking for the same key share one completer: a finished one from done_, or one still
// loading from pending_. The caller must keep the returned pointer, since a pending load is not
// kept alive by the cache.
std::shared_ptr<ImageStreamCompleter>
ImageCache::resolve(const ImageProviderRef& provider, std::optional<int> targetWidth, std::optional<int> targetHeight) {
    // Sizes of 0 or below count as none.
    const int width = std::max(0, targetWidth.value_or(0));
    const int height = std::max(0, targetHeight.value_or(0));
    const QString key = entryKey(*provider, width, height);
    if (auto it = done_.find(key); it != done_.end()) {
        it->second.lastUse = ++useClock_;
        return it->second.completer;
    }
    if (auto it = pending_.find(key); it != pending_.end()) {
        if (auto live = it->second.lock()) return live;
        // The former callers have let go of this load, so a fresh one starts.
        pending_.erase(it);
    }
    auto completer = std::make_shared<ImageStreamCompleter>();
    // Registered before load, which may call the sink at once; an immediate error must find the
    // entry to erase it.
    pending_[key] = completer;
    // The sink holds the completer weakly, so a loader that keeps its callbacks does not keep an
    // unwanted image alive.
    std::weak_ptr<ImageStreamCompleter> weak = completer;
    const double scale = provider->scale() > 0 ? provider->scale() : 1;
    ImageProvider::Sink sink;
    sink.onChunk = [weak](const ImageChunkEvent& chunk) {
        if (auto c = weak.lock()) c->reportChunk(chunk);
    };
    sink.onEncoded = [this, weak, key, width, height, scale](EncodedImage encoded) {
        // Skips the decode when nobody holds the completer any more.
        if (weak.expired()) return;
        startDecode(key, std::move(encoded), width, height, scale);
    };
    sink.onError = [this, weak, key](const QString& error) {
        auto c = weak.lock();
        if (!c) return;
        // Erased before listeners hear of the error, so one that resolves the same key again
        // starts a new load instead of joining the failed one.
        pending_.erase(key);
        c->setError(error);
    };
    auto cancel = provider->load(std::move(sink));
    // A load that has already failed inside the call has nothing left to cancel.
    if (!completer->image() && !completer->error()) completer->onCancel = std::move(cancel);
    return completer;
}

QImage ImageCache::decode(const EncodedImage& encoded, int targetWidth, int targetHeight, QString* error) {
    // Declared before the reader, so it is destroyed after the reader that uses it.
    QBuffer buffer;
    QImageReader reader;
    if (encoded.filePath.isEmpty()) {
        buffer.setData(encoded.bytes);
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
    } else {
        reader.setFileName(encoded.filePath);
    }
    reader.setAutoTransform(true);
    // Usually read from the header without decoding pixels. If the format cannot tell, the image
    // is decoded at its full size.
    const QSize full = reader.size();
    if ((targetWidth > 0 || targetHeight > 0) && full.isValid() && !full.isEmpty()) {
        const double aspect = double(full.width()) / full.height();
        // A missing side follows from the aspect ratio: 4000x2000 with target width 500 gives
        // height 250. Very flat images could round to 0, hence the minimum of 1. With both sides
        // given, the image is stretched to them.
        const int w = targetWidth > 0 ? targetWidth : std::max(1, int(std::lround(targetHeight * aspect)));
        const int h = targetHeight > 0 ? targetHeight : std::max(1, int(std::lround(targetWidth / aspect)));
        // Must precede read(), so that a decoder able to do so can scale while decoding.
        reader.setScaledSize(QSize(w, h));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        if (error) {
            const QString what = encoded.filePath.isEmpty() ? QStringLiteral("image data") : encoded.filePath;
            *error = QStringLiteral("cannot decode %1: %2").arg(what, reader.errorString());
        }
        return {};
    }
    // Premultiplied ARGB is a format QPainter draws quickly, and converting here keeps that cost
    // off the UI thread.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void ImageCache::startDecode(const QString& key, EncodedImage encoded, int width, int height, double scale) {
    // A plain pointer suffices: the destructor waits for the pool before it resets uiContext_.
    QObject* context = uiContext_.get();
    pool_->start([this, context, key, encoded = std::move(encoded), width, height, scale] {
        QString error;
        QImage image = decode(encoded, width, height, &error);
        if (!image.isNull()) image.setDevicePixelRatio(scale);
        // The worker touches neither pending_ nor the completer; the queued call moves that work
        // to the thread of uiContext_.
        QMetaObject::invokeMethod(
            context,
            [this, key, image = std::move(image), error, scale] {
                auto it = pending_.find(key);
                if (it == pending_.end()) return;
                auto completer = it->second.lock();
                // Erased before any listener runs, as for load errors. The local completer keeps
                // the object alive through the callbacks.
                pending_.erase(it);
                if (!completer) return;
                if (image.isNull()) return completer->setError(error);
                // Must come before finish, which reads the image's size from the completer.
                completer->setImage(ImageInfo{image, scale});
                finish(key, completer);
            },
            Qt::QueuedConnection);
    });
}

void ImageCache::finish(const QString& key, const std::shared_ptr<ImageStreamCompleter>& completer) {
    // Counts decoded pixels, not the encoded file: 1000x500 at 4 bytes each is 2,000,000 bytes.
    const qint64 size = completer->image()->byteSize();
    // An image bigger than the whole budget is shown but not kept.
    if (size > maxBytes_ || maxCount_ <= 0) return;
    // The newest clock value makes this entry the last candidate in the evict call below.
    done_[key] = Entry{completer, size, ++useClock_};
    bytes_ += size;
    evict();
}

// Scans for the smallest lastUse and repeats until both limits hold. Eviction drops only the
// cache's reference, so an image still held elsewhere stays valid.
void ImageCache::evict() {
    while (!done_.empty() && (bytes_ > maxBytes_ || int(done_.size()) > maxCount_)) {
        auto oldest = done_.begin();
        for (auto it = done_.begin(); it != done_.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse) oldest = it;
        bytes_ -= oldest->second.bytes;
        done_.erase(oldest);
    }
}

void ImageCache::setMaximumSizeBytes(qint64 bytes) {
    // A negative limit counts as 0. Lowering the limit evicts at once, not at the next insertion.
    maxBytes_ = std::max<qint64>(0, bytes);
    evict();
}

void ImageCache::setMaximumSize(int count) {
    maxCount_ = std::max(0, count);
    evict();
}

void ImageCache::clear() {
    done_.clear();
    // bytes_ must equal the sum over done_, so both are reset together. Loads in progress continue
    // and are stored when they finish.
    bytes_ = 0;
}

// Call on the UI thread, since posted events are delivered to the calling thread's objects.
void ImageCache::flushDecodes() {
    // A delivered result can start no new decode, but a loader may answer from the posted events too.
    for (int round = 0; round < 4; ++round) {
        // Waiting first ensures that finished decodes have posted their results before the next
        // line delivers them.
        pool_->waitForDone();
        QCoreApplication::sendPostedEvents(uiContext_.get());
        // Other events may let a loader hand over data and start another decode, hence the further
        // rounds, limited to four.
        QCoreApplication::sendPostedEvents();
        if (pool_->activeThreadCount() == 0) break;
    }
}

} // namespace kit
