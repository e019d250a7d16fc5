/*
 * Shows a picture from a network address, with an optional cloud mode that asks for a resized copy
 * and lays an edit control over it. build() first copies the descriptor's settings into an
 * ImageLook, then either makes the image directly or defers it to a LayoutBuilder, where the
 * available width is known. Both ways end in networkImage(), which adds the progress and error
 * views. The control, uploadStep() and menuStep() work with the same edit kind and the same
 * editBusy_ member.
 */
#include "component/widget/ImageT.h"

#include "component/middleWidget/CloudFiles.h"
#include "kit/material/Progress.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Image.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"
#include "platform/FilePicker.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr char32_t kBrokenImageGlyph = 0xE3AD;

// What the image view takes from the descriptor, copied so that a view outlives no descriptor.
struct ImageLook {
    // Kept apart from props because kit::Image::network() takes the scale as an argument of its
    // own.
    double scale = 1;
    kit::ImageProps props;
};

ImageLook lookOf(const ImageT& t) {
    ImageLook look;
    look.scale = t.scale.value_or(1);
    kit::ImageProps& p = look.props;
    p.width = t.width;
    p.height = t.height;
    p.color = t.color;
    p.colorBlendMode = t.colorBlendMode;
    p.fit = t.fit;
    p.alignment = t.alignment.value_or(kit::Alignment::center());
    p.matchTextDirection = t.matchTextDirection.value_or(false);
    p.gaplessPlayback = t.gaplessPlayback.value_or(false);
    p.isAntiAlias = t.isAntiAlias.value_or(false);
    p.semanticLabel = t.semanticLabel;
    p.excludeFromSemantics = t.excludeFromSemantics.value_or(false);
    // A cache size of zero or less is treated like an unset one: 0 leaves p.cacheWidth at its
    // default, 200 sets it to 200.
    if (t.cacheWidth && *t.cacheWidth > 0) p.cacheWidth = int(*t.cacheWidth);
    if (t.cacheHeight && *t.cacheHeight > 0) p.cacheHeight = int(*t.cacheHeight);
    return look;
}

} // namespace

// The engine's placeholder picture; a grey broken-image glyph when the picture itself is missing.
kit::WidgetRef ImageT::unknownPicture() {
    // Second stage of a chain of fallbacks: networkImage() shows this when its address fails, and
    // the glyph below appears when the asset fails too.
    return kit::Image::asset(u"assets/images/unknown.png"_s,
                             {.errorBuilder =
                                  [](kit::BuildContext&, const QString&) {
                                      return kit::make<kit::Icon>({.icon = kit::IconData::material(kBrokenImageGlyph),
                                                                   .size = 48,
                                                                   .color = kit::Color(0xFF9E9E9E)});
                                  }},
                             u"varn"_s);
}

namespace {

// The look is copied before the builders are added, since a LayoutBuilder keeps one look and calls
// this again on later passes.
kit::WidgetRef networkImage(const ImageLook& look, const QString& address) {
    kit::ImageProps props = look.props;
    props.loadingBuilder = [](kit::BuildContext&, kit::WidgetRef child,
                              const std::optional<kit::ImageChunkEvent>& progress) -> kit::WidgetRef {
        if (!progress) return child;
        std::optional<double> value;
        // An unknown or zero total leaves value empty, which avoids a division by zero and gives
        // the indicator no fraction to show. With 50 of 200 bytes loaded, value is 0.25.
        if (progress->expectedTotalBytes && *progress->expectedTotalBytes > 0)
            value = double(progress->cumulativeBytesLoaded) / double(*progress->expectedTotalBytes);
        return kit::make<kit::Center>({.child = kit::make<kit::CircularProgressIndicator>({.value = value})});
    };
    props.errorBuilder = [](kit::BuildContext&, const QString&) { return ImageT::unknownPicture(); };
    return kit::Image::network(address, std::move(props), look.scale);
}

// The static object outlasts any call that receives the reference, including upload and menu tasks
// that are still suspended. Its changeEvent must stay equal to the event key declared in
// describe().
const CloudEditKind& imageEditKind() {
    static const CloudEditKind kind{.files = platform::FileKind::Image,
                                    .albumNotice = true,
                                    .deleteFailedTip = u"清空源图像失败"_s,
                                    .changeEvent = u"onImageChange"_s};
    return kind;
}

} // namespace

// Cloud storage starts switched off, so a new image takes the plain network path and allowEditing,
// though true, has no effect until that flag is set.
ImageT::ImageT(std::optional<QString> src)
    : Descriptor(u"网络图像"_s, u"ImageT"_s, QString())
    , src(std::move(src))
    , scale(1.0)
    , excludeFromSemantics(false)
    , alignment(kit::Alignment::center())
    , matchTextDirection(false)
    , gaplessPlayback(false)
    , isAntiAlias(false)
    , usingDiVazuCloudStorage(false)
    , allowEditing(true) {}

KeyTable<ImageT> ImageT::describe() {
    return KeyTable<ImageT>()
        .alias()
        .prop(u"src"_s, &ImageT::src)
        .prop<CastDouble>(u"scale"_s, &ImageT::scale)
        .prop(u"semanticLabel"_s, &ImageT::semanticLabel)
        .prop(u"excludeFromSemantics"_s, &ImageT::excludeFromSemantics)
        .prop<CastDouble>(u"width"_s, &ImageT::width)
        .prop<CastDouble>(u"height"_s, &ImageT::height)
        .prop(u"color"_s, &ImageT::color)
        .prop(u"colorBlendMode"_s, &ImageT::colorBlendMode)
        .prop(u"fit"_s, &ImageT::fit)
        .prop(u"alignment"_s, &ImageT::alignment)
        .prop(u"matchTextDirection"_s, &ImageT::matchTextDirection)
        .prop(u"gaplessPlayback"_s, &ImageT::gaplessPlayback)
        .prop(u"isAntiAlias"_s, &ImageT::isAntiAlias)
        .prop<CastInt>(u"cacheWidth"_s, &ImageT::cacheWidth)
        .prop<CastInt>(u"cacheHeight"_s, &ImageT::cacheHeight)
        .prop(u"usingDiVazuCloudStorage"_s, &ImageT::usingDiVazuCloudStorage)
        .prop(u"allowEditing"_s, &ImageT::allowEditing)
        .event(u"onImageChange"_s, u"Function"_s, key_flag::allKeysOnly);
}

QString ImageT::cloudDisplayAddress(const QString& address, double maxWidth) {
    const QString base = cloudBucketBaseUrl();
    // The empty check must stay: each string starts with an empty one, so without it foreign
    // addresses would get the resize step too.
    if (base.isEmpty() || !address.startsWith(base)) return address;
    // An unbounded width is infinite and can't be converted to an integer, so 300 stands in for
    // it. A width of 360.7 is cut to 360, and a.png becomes
    // a.png?x-oss-process=image/resize,w_360,m_lfit.
    const qint64 w = std::isfinite(maxWidth) ? qint64(std::trunc(maxWidth)) : 300;
    // An address with a query of its own takes the resize step as one more parameter.
    const QChar joint = address.contains(u'?') ? u'&' : u'?';
    return address + joint + u"x-oss-process=image/resize,w_"_s + QString::number(w) + u",m_lfit"_s;
}

kit::WidgetRef ImageT::build() {
    const QString address = src.value_or(QString());
    const ImageLook look = lookOf(*this);
    // Comparing the optional with true makes null count as off. The allowEditing test below
    // compares with false, so there null counts as on and the control is shown.
    if (usingDiVazuCloudStorage != true) return networkImage(look, address);

    // Each pass starts from src, so the address carries one query, for the width of that pass.
    kit::WidgetRef sized = kit::make<kit::LayoutBuilder>(
        {.builder = [look, address](kit::BuildContext&, const kit::BoxConstraints& constraints) {
            return networkImage(look, cloudDisplayAddress(address, constraints.maxWidth));
        }});
    if (allowEditing == false) return sized;

    // The control gets a weak reference, so it doesn't keep the descriptor alive by itself. It is
    // listed after the picture in the stack and so lies on top of it.
    kit::WidgetRef control = cloudEditControl(weak_from_this(), imageEditKind(), editBusy_, address);
    return kit::make<kit::Stack>({.children = {sized, cloudControlLayer(this, control)}});
}

// Forwards the task without being a coroutine itself. The weak reference lets the descriptor go
// away while an upload is still waiting.
QCoro::Task<void> ImageT::uploadStep() {
    return cloudUploadStep(weak_from_this(), imageEditKind(), editBusy_);
}

QCoro::Task<void> ImageT::menuStep(QString choice) {
    return cloudMenuStep(weak_from_this(), imageEditKind(), editBusy_, std::move(choice));
}
