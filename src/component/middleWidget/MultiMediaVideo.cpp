/*
 * Picks a player for a video address and implements the two built-in ones. An installed factory is
 * asked first; without one, a GUI application gets the Qt Multimedia player and a headless one
 * gets a silent player that only tracks its flags. Both report changes through notifyListeners,
 * and the new state is then read back through isInitialized, isPlaying and surface. The Qt player
 * starts loading in its constructor, while initialize waits for the outcome.
 */
#include "component/middleWidget/MultiMediaVideo.h"

#include "base/Async.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Image.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtMultimedia/QAudioOutput>
#include <QtMultimedia/QMediaPlayer>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoSink>

namespace {

// An empty picture still gives a full black box, so the layout keeps its size before the first
// frame.
kit::WidgetRef videoBackground(kit::WidgetRef picture) {
    return kit::make<kit::ColoredBox>(
        {.color = kit::Color(0xFF000000), .child = kit::SizedBox::expand(std::move(picture))});
}

// The platform's player: frames arrive through a video sink and are painted as images, fitted into the box.
class QtVideoPlayer final : public MediaVideoPlayer {
public:
    explicit QtVideoPlayer(const QString& url) {
        player_.setAudioOutput(&audio_);
        player_.setVideoSink(&sink_);
        QObject::connect(&sink_, &QVideoSink::videoFrameChanged, &player_, [this](const QVideoFrame& frame) {
            frame_ = frame.toImage();
            notifyListeners();
        });
        QObject::connect(&player_, &QMediaPlayer::playbackStateChanged, &player_,
                         [this](QMediaPlayer::PlaybackState) { notifyListeners(); });
        QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged, &player_,
                         [this](QMediaPlayer::MediaStatus status) { settle(status); });
        QObject::connect(&player_, &QMediaPlayer::errorOccurred, &player_,
                         [this](QMediaPlayer::Error, const QString&) { ready_.complete(false); });
        // Set last, after every handler is connected, because a status or error can be reported as
        // soon as a source is given.
        player_.setSource(QUrl(url));
    }

    // The player reports a last, empty frame while it goes: nothing of this player may hear it.
    ~QtVideoPlayer() override {
        // Members go in reverse order, so ready_ and frame_ are already destroyed when player_ is;
        // a handler still connected would write into them.
        QObject::disconnect(&sink_, nullptr, nullptr, nullptr);
        QObject::disconnect(&player_, nullptr, nullptr, nullptr);
    }
    QtVideoPlayer(const QtVideoPlayer&) = delete;
    QtVideoPlayer& operator=(const QtVideoPlayer&) = delete;

    // Loading began in the constructor, so the status reached by now is settled first. A failed
    // load also ends the wait and notifies listeners, with isInitialized still false.
    QCoro::Task<void> initialize() override {
        settle(player_.mediaStatus());
        const bool loaded = co_await ready_.task();
        initialized_ = loaded;
        notifyListeners();
    }
    bool isInitialized() const override { return initialized_; }
    bool isPlaying() const override { return player_.playbackState() == QMediaPlayer::PlayingState; }
    void play() override { player_.play(); }
    void pause() override { player_.pause(); }
    kit::WidgetRef surface() override {
        if (frame_.isNull()) return videoBackground({});
        // A 16:9 frame in a 320 by 320 box is drawn 320 by 180; the remaining 140 of height stays
        // black.
        return videoBackground(kit::make<kit::RawImage>({.image = frame_, .fit = kit::BoxFit::contain}));
    }

private:
    // Buffering counts as loaded. Statuses such as LoadingMedia decide nothing and leave
    // initialize waiting.
    void settle(QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia ||
            status == QMediaPlayer::BufferingMedia)
            ready_.complete(true);
        else if (status == QMediaPlayer::InvalidMedia)
            ready_.complete(false);
    }

    // Declared before the player, so that the player, which refers to them, goes first.
    QAudioOutput audio_;
    QVideoSink sink_;
    QMediaPlayer player_;
    base::Completer<bool> ready_;
    QImage frame_;
    bool initialized_ = false;
};

class SilentVideoPlayer final : public MediaVideoPlayer {
public:
    QCoro::Task<void> initialize() override {
        initialized_ = true;
        notifyListeners();
        co_return;
    }
    bool isInitialized() const override { return initialized_; }
    bool isPlaying() const override { return playing_; }
    void play() override { setPlaying(true); }
    void pause() override { setPlaying(false); }
    kit::WidgetRef surface() override { return videoBackground({}); }

private:
    // Listeners hear real changes only: a second play() in a row notifies nobody.
    void setPlaying(bool playing) {
        if (playing_ == playing) return;
        playing_ = playing;
        notifyListeners();
    }
    bool initialized_ = false;
    bool playing_ = false;
};

// A function-local static is built on first use, so it is ready even for a caller running during
// static initialisation.
MediaVideoPlayerFactory& factorySlot() {
    static MediaVideoPlayerFactory factory;
    return factory;
}

} // namespace

MediaVideoPlayerFactory setMediaVideoPlayerFactory(MediaVideoPlayerFactory factory) {
    return std::exchange(factorySlot(), std::move(factory));
}

std::shared_ptr<MediaVideoPlayer> makeMediaVideoPlayer(const QString& url) {
    // Checked before the application type, so an installed factory also serves headless runs.
    if (const auto& factory = factorySlot()) return factory(url);
    // Without a GUI application (headless tools) no platform player can run.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return std::make_shared<SilentVideoPlayer>();
    return std::make_shared<QtVideoPlayer>(url);
}
