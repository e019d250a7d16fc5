#pragma once
// The address of a video with a player kept for it and a play/pause button over the placeholder picture; in
// cloud-storage mode it carries the edit control that uploads, replaces or clears the video file.
#include "component/middleWidget/CloudFiles.h"
#include "component/widget/LayoutFamily.h"

class VideoPlayer;

class VideoT final : public Descriptor<VideoT> {
public:
    // The palette passes the empty address.
    explicit VideoT(std::optional<QString> src = QString());
    ~VideoT() override;

    std::optional<QString> src;
    std::optional<bool> usingDiVazuCloudStorage;
    std::optional<bool> allowEditing;

    static KeyTable<VideoT> describe();
    kit::WidgetRef build() override;

    // The player of the latest build; none before the first.
    VideoPlayer* player() const { return player_.get(); }
    // The play/pause button: pauses a playing player and starts any other.
    void togglePlay();

    // The edit control's steps, also reached by tests: the upload button and a pick in the edit menu.
    QCoro::Task<void> uploadStep();
    QCoro::Task<void> menuStep(QString choice);

private:
    // Replaced, and the old one stopped and released, when the address changes; released with the component.
    std::unique_ptr<VideoPlayer> player_;
    CloudEditBusy editBusy_ = std::make_shared<bool>(false);
};
