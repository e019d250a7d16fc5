/*
 * Keeps the listener list of the base player and decides who makes players: the installed factory
 * or, without one, the Qt Multimedia maker.
 */
#include "component/middleWidget/VideoPlayer.h"

namespace {

// A function-local static is built on first use, so the slot is ready even for callers running
// during static initialisation.
VideoPlayerFactory& videoPlayerFactorySlot() {
    static VideoPlayerFactory factory;
    return factory;
}

} // namespace

VideoPlayer::~VideoPlayer() = default;

QImage VideoPlayer::frame() const {
    return {};
}

void VideoPlayer::addListener(std::function<void()> listener) {
    listeners_.push_back(std::move(listener));
}

void VideoPlayer::notifyListeners() const {
    // A listener may replace this player: walk a copy.
    const auto listeners = listeners_;
    for (const auto& listener : listeners)
        if (listener) listener();
}

std::unique_ptr<VideoPlayer> makeVideoPlayer(const QString& address) {
    const VideoPlayerFactory& factory = videoPlayerFactorySlot();
    return factory ? factory(address) : makeQtVideoPlayer(address);
}

void setVideoPlayerFactory(VideoPlayerFactory factory) {
    videoPlayerFactorySlot() = std::move(factory);
}
