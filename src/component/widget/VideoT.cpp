/*
 * Keeps one player per component and draws its controls over a placeholder picture. build()
 * creates the player for the current address and reuses it until the address changes; the player's
 * notifications call update(), and the next build picks the matching play or pause icon. Cloud
 * uploads and menu choices run as coroutines that share one busy flag with the edit control.
 */
#include "component/widget/VideoT.h"

#include "component/middleWidget/VideoPlayer.h"
#include "component/widget/ImageT.h"
#include "kit/material/Buttons.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Layout.h"
#include "platform/FilePicker.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr char32_t kVideoPauseGlyph = 0xE034;
constexpr char32_t kVideoPlayGlyph = 0xE037;

// Built on first use and then shared by reference among all video components, so it must hold
// nothing that belongs to a single one.
const CloudEditKind& videoEditKind() {
    static const CloudEditKind kind{.files = platform::FileKind::Video,
                                    .albumNotice = false,
                                    .deleteFailedTip = u"清空源视频失败"_s,
                                    .changeEvent = u"onVideoChange"_s};
    return kind;
}

} // namespace

VideoT::VideoT(std::optional<QString> src)
    : Descriptor(u"网络视频"_s, u"VideoT"_s, QString())
    , src(std::move(src))
    , usingDiVazuCloudStorage(false)
    , allowEditing(true) {}

// Defined here because the header only forward-declares VideoPlayer, and unique_ptr needs the
// complete type to delete it.
VideoT::~VideoT() = default;

KeyTable<VideoT> VideoT::describe() {
    return KeyTable<VideoT>()
        .alias()
        .prop(u"src"_s, &VideoT::src)
        .prop(u"usingDiVazuCloudStorage"_s, &VideoT::usingDiVazuCloudStorage)
        .prop(u"allowEditing"_s, &VideoT::allowEditing)
        .event(u"onVideoChange"_s, u"Function"_s, key_flag::allKeysOnly);
}

// Does nothing before the first build, when no player exists yet.
void VideoT::togglePlay() {
    if (!player_) return;
    if (player_->isPlaying())
        player_->pause();
    else
        player_->play();
    update();
}

kit::WidgetRef VideoT::build() {
    const QString address = src.value_or(QString());
    std::weak_ptr<Component> weak = weak_from_this();
    // Compares addresses so that ordinary rebuilds keep the playback. Without this check every
    // refresh would make a new player, whose own notifications would ask for another build. A null
    // src counts as the empty address, which gets a player too, so player_ can be read further
    // down.
    if (!player_ || player_->dataSource() != address) {
        // The player belongs to this component, so a strong pointer in its listener would form a
        // cycle and keep both alive.
        auto refresh = [weak] {
            if (auto self = weak.lock()) self->update();
        };
        player_ = makeVideoPlayer(address);
        // Attached before initialize() so that changes during the start are heard as well. The
        // start's outcome is ignored: success and failure both just redraw.
        player_->addListener(refresh);
        player_->initialize([refresh](bool) { refresh(); });
    }

    kit::WidgetList controls{kit::make<kit::SizedBox>({})};
    if (!address.isEmpty())
        controls.push_back(kit::make<kit::IconButton>(
            {.iconSize = 18,
             .splashRadius = 5,
             .color = kit::Color(0xFF2196F3),
             .tooltip = u"播放/暂停"_s,
             .onPressed =
                 [weak] {
                     if (auto self = std::static_pointer_cast<VideoT>(weak.lock())) self->togglePlay();
                 },
             .icon = kit::make<kit::Icon>(
                 {.icon = kit::IconData::material(player_->isPlaying() ? kVideoPauseGlyph : kVideoPlayGlyph),
                  .size = 18,
                  .color = kit::Color(0xFF2196F3)})}));
    // The two nulls are read differently: a null storage flag means no edit control, but a null
    // allowEditing still permits it.
    if (usingDiVazuCloudStorage == true && allowEditing != false)
        controls.push_back(cloudEditControl(weak, videoEditKind(), editBusy_, address));
    // A box narrower than the buttons shrinks them instead of spilling them over its neighbours.
    kit::WidgetRef row = kit::make<kit::FittedBox>(
        {.fit = kit::BoxFit::scaleDown,
         .child = kit::make<kit::Row>({.mainAxisSize = kit::MainAxisSize::min, .children = std::move(controls)})});
    return kit::make<kit::Stack>({.children = {ImageT::unknownPicture(), cloudControlLayer(this, std::move(row))}});
}

// Passes a weak pointer, so a pending upload doesn't keep the component alive; the busy flag is a
// shared pointer and can outlast it.
QCoro::Task<void> VideoT::uploadStep() {
    return cloudUploadStep(weak_from_this(), videoEditKind(), editBusy_);
}

QCoro::Task<void> VideoT::menuStep(QString choice) {
    return cloudMenuStep(weak_from_this(), videoEditKind(), editBusy_, std::move(choice));
}
