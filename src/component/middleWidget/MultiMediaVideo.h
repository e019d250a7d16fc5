#pragma once
// The players of the multimedia editor's videos. A player is made per address and tells its listeners of every
// change (initialised, playing, paused, a new frame). Qt Multimedia plays them; without a GUI application, or
// where a test installs its own factory, another player stands in.
#include "kit/foundation/Listenable.h"
#include "kit/widgets/Framework.h"

#include <QCoro/QCoroTask>

#include <QtCore/QString>

#include <functional>
#include <memory>

class MediaVideoPlayer : public kit::ChangeNotifier {
public:
    ~MediaVideoPlayer() override = default;
    virtual QCoro::Task<void> initialize() = 0;
    virtual bool isInitialized() const = 0;
    virtual bool isPlaying() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // The current picture, filling the box it is given.
    virtual kit::WidgetRef surface() = 0;
};

using MediaVideoPlayerFactory = std::function<std::shared_ptr<MediaVideoPlayer>(const QString& url)>;

// Installs the factory and gives back the previous one; an empty one restores the stand-in.
MediaVideoPlayerFactory setMediaVideoPlayerFactory(MediaVideoPlayerFactory factory);
std::shared_ptr<MediaVideoPlayer> makeMediaVideoPlayer(const QString& url);
