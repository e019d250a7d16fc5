#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QObject;
class QThreadPool;

namespace kit {

// How much of an image's bytes have arrived; the total is unknown when the source does not say.
struct ImageChunkEvent {
    std::int64_t cumulativeBytesLoaded = 0;
    std::optional<std::int64_t> expectedTotalBytes{};
    bool operator==(const ImageChunkEvent&) const = default;
};

// Fetches the bytes behind an address for network images. The platform's HTTP layer installs one; without it
// network images fail with a message.
class ImageNetworkLoader {
public:
    struct Callbacks {
        std::function<void(std::int64_t received, std::optional<std::int64_t> total)> onProgress{};
        std::function<void(QByteArray bytes)> onDone{};
        std::function<void(QString error)> onError{};
    };
    virtual ~ImageNetworkLoader() = default;
    // Starts a fetch; the callbacks run on the UI thread. The returned function cancels it (no callback after).
    virtual std::function<void()> fetch(const QString& url, const std::map<QString, QString>& headers,
                                        Callbacks callbacks) = 0;

    static void setCurrent(std::shared_ptr<ImageNetworkLoader> loader);
    static std::shared_ptr<ImageNetworkLoader> current();
};

// What a source hands to the decoder: encoded bytes, or a file to read on the worker thread.
struct EncodedImage {
    QByteArray bytes{};
    QString filePath{};
};

// Where an image comes from. Equal keys share one cache entry.
class ImageProvider {
public:
    struct Sink {
        std::function<void(const ImageChunkEvent&)> onChunk{};
        std::function<void(EncodedImage)> onEncoded{};
        std::function<void(QString error)> onError{};
    };
    virtual ~ImageProvider() = default;
    virtual QString cacheKey() const = 0;
    // Image pixels per logical pixel.
    virtual double scale() const { return 1; }
    // Delivers the bytes through `sink` (possibly later); the returned function cancels a load in flight.
    virtual std::function<void()> load(Sink sink) const = 0;
};
using ImageProviderRef = std::shared_ptr<const ImageProvider>;

class NetworkImage : public ImageProvider {
public:
    explicit NetworkImage(QString url, double scale = 1, std::map<QString, QString> headers = {})
        : url_(std::move(url))
        , scale_(scale)
        , headers_(std::move(headers)) {}
    static ImageProviderRef make(QString url, double scale = 1, std::map<QString, QString> headers = {});
    const QString& url() const { return url_; }
    QString cacheKey() const override;
    double scale() const override { return scale_; }
    std::function<void()> load(Sink sink) const override;

private:
    QString url_{};
    double scale_ = 1;
    std::map<QString, QString> headers_{};
};

class FileImage : public ImageProvider {
public:
    explicit FileImage(QString path, double scale = 1)
        : path_(std::move(path))
        , scale_(scale) {}
    static ImageProviderRef make(QString path, double scale = 1);
    QString cacheKey() const override;
    double scale() const override { return scale_; }
    std::function<void()> load(Sink sink) const override;

private:
    QString path_{};
    double scale_ = 1;
};

class MemoryImage : public ImageProvider {
public:
    explicit MemoryImage(QByteArray bytes, double scale = 1);
    static ImageProviderRef make(QByteArray bytes, double scale = 1);
    QString cacheKey() const override { return key_; }
    double scale() const override { return scale_; }
    std::function<void()> load(Sink sink) const override;

private:
    QByteArray bytes_{};
    double scale_ = 1;
    QString key_{};
};

// An image shipped with the application, found under the asset root (a folder, or a Qt resource prefix such as
// ":/"; the program's resources ":/" when none is set); a package's assets sit under "packages/<package>/".
class AssetImage : public ImageProvider {
public:
    explicit AssetImage(QString name, QString package = {}, double scale = 1)
        : name_(std::move(name))
        , package_(std::move(package))
        , scale_(scale) {}
    static ImageProviderRef make(QString name, QString package = {}, double scale = 1);
    static void setAssetRoot(const QString& root);
    static QString assetRoot();
    QString resolvedPath() const;
    QString cacheKey() const override { return QStringLiteral("asset:") + resolvedPath(); }
    double scale() const override { return scale_; }
    std::function<void()> load(Sink sink) const override;

private:
    QString name_{};
    QString package_{};
    double scale_ = 1;
};

// One decoded image: pixels in device pixels, with the source's scale as the device pixel ratio.
struct ImageInfo {
    QImage image{};
    double scale = 1;
    qint64 byteSize() const { return image.sizeInBytes(); }
};

// The shared loading of one (source, decode size): listeners see progress, then the image or the error.
class ImageStreamCompleter {
public:
    struct Listener {
        std::function<void(const ImageInfo&)> onImage{};
        std::function<void(const ImageChunkEvent&)> onChunk{};
        std::function<void(const QString&)> onError{};
    };
    int addListener(Listener listener);
    void removeListener(int id);
    bool hasListeners() const { return !listeners_.empty(); }
    const std::optional<ImageInfo>& image() const { return image_; }
    const std::optional<QString>& error() const { return error_; }
    const std::optional<ImageChunkEvent>& lastChunk() const { return lastChunk_; }

    void reportChunk(const ImageChunkEvent& chunk);
    void setImage(ImageInfo info);
    void setError(const QString& error);
    // Called when the last listener leaves before the load ended.
    std::function<void()> onCancel{};

private:
    std::map<int, Listener> listeners_{};
    int nextId_ = 1;
    std::optional<ImageInfo> image_{};
    std::optional<QString> error_{};
    std::optional<ImageChunkEvent> lastChunk_{};
};

// Decoded images kept in memory under a byte budget (least recently used go first) and the loads in flight.
// Decoding runs on worker threads at the requested size; results come back on the UI thread.
class ImageCache {
public:
    static ImageCache& instance();
    ImageCache();
    ~ImageCache();

    // The loading or loaded image for `provider` decoded at `targetWidth` x `targetHeight` device pixels (one
    // side given: the other follows the aspect ratio; none: the encoded size).
    std::shared_ptr<ImageStreamCompleter> resolve(const ImageProviderRef& provider, std::optional<int> targetWidth = {},
                                                  std::optional<int> targetHeight = {});

    qint64 maximumSizeBytes() const { return maxBytes_; }
    void setMaximumSizeBytes(qint64 bytes);
    int maximumSize() const { return maxCount_; }
    void setMaximumSize(int count);
    qint64 currentSizeBytes() const { return bytes_; }
    int currentSize() const { return static_cast<int>(done_.size()); }
    bool containsKey(const QString& key) const;
    void clear();

    // Waits for the decodes in flight and delivers their results (tests, headless rendering).
    void flushDecodes();

    // Sizes here are plain numbers, 0 for none: a test of an empty optional's payload, which the optimiser may make
    // without a branch, reads an undefined byte that valgrind reports.
    static QString entryKey(const ImageProvider& provider, int width, int height);
    // Decodes `encoded` at the target size (one side given: the other follows the aspect ratio; 0 is none).
    static QImage decode(const EncodedImage& encoded, int targetWidth, int targetHeight, QString* error);

private:
    struct Entry {
        std::shared_ptr<ImageStreamCompleter> completer{};
        qint64 bytes = 0;
        quint64 lastUse = 0;
    };
    void startDecode(const QString& key, EncodedImage encoded, int width, int height, double scale);
    void finish(const QString& key, const std::shared_ptr<ImageStreamCompleter>& completer);
    void evict();

    std::map<QString, std::weak_ptr<ImageStreamCompleter>> pending_{};
    std::map<QString, Entry> done_{};
    qint64 maxBytes_ = 100 << 20;
    int maxCount_ = 1000;
    qint64 bytes_ = 0;
    quint64 useClock_ = 0;
    std::unique_ptr<QThreadPool> pool_{};
    std::unique_ptr<QObject> uiContext_{};
};

} // namespace kit
