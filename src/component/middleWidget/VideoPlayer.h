#pragma once
// The player a network video component keeps for its address: made for one address, it loads the media, plays
// and pauses, and tells its listeners of every change. Components see only this interface; the Qt Multimedia
// player behind it lives in its own file, and tests install players of their own.
#include <QtCore/QString>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class VideoPlayer {
public:
    virtual ~VideoPlayer();
    VideoPlayer() = default;
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // The address the player was made for.
    virtual QString dataSource() const = 0;
    virtual bool isPlaying() const = 0;
    // Why the media cannot play (a dead address, a file that is no media), once that is known.
    virtual std::optional<QString> error() const = 0;
    // Starts loading; `done` is called once, later and never from inside this call, with whether the media is
    // ready to play.
    virtual void initialize(std::function<void(bool ready)> done) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // The picture now shown; null before the first frame and for players without pictures.
    virtual QImage frame() const;

    void addListener(std::function<void()> listener);

protected:
    void notifyListeners() const;

private:
    std::vector<std::function<void()>> listeners_;
};

using VideoPlayerFactory = std::function<std::unique_ptr<VideoPlayer>(const QString& address)>;

// Players for network video: the Qt Multimedia player unless a factory is installed (none restores it).
std::unique_ptr<VideoPlayer> makeVideoPlayer(const QString& address);
void setVideoPlayerFactory(VideoPlayerFactory factory);

// The Qt Multimedia player for `address` (a web address or a local file); each new frame is a change.
std::unique_ptr<VideoPlayer> makeQtVideoPlayer(const QString& address);

// Picks the media backend once, before the first Qt Multimedia player of the process is made: on Linux FFmpeg,
// unless the environment names one (QT_MEDIA_BACKEND).
void chooseMediaBackend();
