#include "component/middleWidget/MultiMediaVideo.h"

#include "kit/widgets/Basic.h"

namespace {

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
    kit::WidgetRef surface() override {
        return kit::make<kit::ColoredBox>({.color = kit::Color(0xFF000000), .child = kit::SizedBox::expand()});
    }

private:
    void setPlaying(bool playing) {
        if (playing_ == playing) return;
        playing_ = playing;
        notifyListeners();
    }
    bool initialized_ = false;
    bool playing_ = false;
};

MediaVideoPlayerFactory& factorySlot() {
    static MediaVideoPlayerFactory factory;
    return factory;
}

} // namespace

MediaVideoPlayerFactory setMediaVideoPlayerFactory(MediaVideoPlayerFactory factory) {
    return std::exchange(factorySlot(), std::move(factory));
}

std::shared_ptr<MediaVideoPlayer> makeMediaVideoPlayer(const QString& url) {
    if (const auto& factory = factorySlot()) return factory(url);
    return std::make_shared<SilentVideoPlayer>();
}
