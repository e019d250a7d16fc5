#include "component/middleWidget/VideoPlayer.h"

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtMultimedia/QMediaPlayer>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoSink>

using namespace Qt::Literals::StringLiterals;

namespace {

class QtVideoPlayer final : public VideoPlayer {
public:
    explicit QtVideoPlayer(QString address)
        : address_(std::move(address)) {}

    ~QtVideoPlayer() override {
        if (!player_) return;
        // Stopped here and released once the event loop is back, since it may be inside one of its signals.
        QObject::disconnect(player_.get(), nullptr, nullptr, nullptr);
        // The sink goes with the player and reports a last, empty frame then: no longer to this object.
        if (sink_) QObject::disconnect(sink_, nullptr, nullptr, nullptr);
        player_->stop();
        player_.release()->deleteLater();
    }

    QString dataSource() const override { return address_; }
    bool isPlaying() const override { return player_ && player_->playbackState() == QMediaPlayer::PlayingState; }
    std::optional<QString> error() const override { return error_; }

    void initialize(std::function<void(bool ready)> done) override {
        done_ = std::move(done);
        const QUrl url =
            address_.isEmpty() ? QUrl() : QUrl::fromUserInput(address_, QDir::currentPath(), QUrl::AssumeLocalFile);
        if (!url.isValid()) {
            error_ = address_.isEmpty() ? u"no address"_s : u"invalid address: "_s + address_;
            finish(false);
            return;
        }
        player_ = std::make_unique<QMediaPlayer>();
        QMediaPlayer* p = player_.get();
        QObject::connect(p, &QMediaPlayer::mediaStatusChanged, p, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia) finish(true);
            if (status == QMediaPlayer::InvalidMedia) {
                if (!error_) error_ = player_->errorString();
                finish(false);
            }
            notifyListeners();
        });
        QObject::connect(p, &QMediaPlayer::errorOccurred, p, [this](QMediaPlayer::Error, const QString& message) {
            error_ = message.isEmpty() ? u"the media cannot be played"_s : message;
            finish(false);
            notifyListeners();
        });
        QObject::connect(p, &QMediaPlayer::playbackStateChanged, p, [this] { notifyListeners(); });
        QObject::connect(p, &QMediaPlayer::positionChanged, p, [this] { notifyListeners(); });
        sink_ = new QVideoSink(p);
        // Frames may come from a decoding thread, queued: one that arrives after this object went is dropped.
        QObject::connect(sink_, &QVideoSink::videoFrameChanged, p,
                         [this, alive = std::weak_ptr<bool>(alive_)](const QVideoFrame& frame) {
                             if (!alive.lock()) return;
                             frame_ = frame.toImage();
                             notifyListeners();
                         });
        p->setVideoSink(sink_);
        p->setSource(url);
    }

    void play() override {
        if (player_) player_->play();
    }
    void pause() override {
        if (player_) player_->pause();
    }
    QImage frame() const override { return frame_; }

private:
    // Some backends answer from inside setSource: the caller hears later, from the event loop.
    void finish(bool ready) {
        if (!done_) return;
        QTimer::singleShot(0, &context_, [done = std::exchange(done_, {}), ready] { done(ready); });
    }

    QString address_;
    std::optional<QString> error_;
    std::function<void(bool)> done_;
    QObject context_;
    std::unique_ptr<QMediaPlayer> player_;
    // A child of the player.
    QVideoSink* sink_ = nullptr;
    QImage frame_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace

void chooseMediaBackend() {
#ifdef Q_OS_LINUX
    // Linux's default backend (GStreamer) needs extra plugins for H.264 and AAC and fails without a sound device;
    // FFmpeg does neither.
    static const bool chosen = [] {
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        return true;
    }();
    (void)chosen;
#endif
}

std::unique_ptr<VideoPlayer> makeQtVideoPlayer(const QString& address) {
    chooseMediaBackend();
    return std::make_unique<QtVideoPlayer>(address);
}
