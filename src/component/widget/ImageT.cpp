#include "component/widget/ImageT.h"

#include "component/middleWidget/CloudFiles.h"
#include "engine/ComponentTree.h"
#include "engine/EditingEnvironmentType.h"
#include "engine/VarnToast.h"
#include "kit/material/Menus.h"
#include "kit/material/Progress.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Image.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"

#include <QtCore/QDebug>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kReplace = u"更换"_s;
const QString kClear = u"清空"_s;
constexpr char32_t kEditGlyph = 0xE3C9;
constexpr char32_t kBrokenImageGlyph = 0xE3AD;

// What the image view takes from the descriptor, copied so that a view outlives no descriptor.
struct ImageLook {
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
    if (t.cacheWidth && *t.cacheWidth > 0) p.cacheWidth = int(*t.cacheWidth);
    if (t.cacheHeight && *t.cacheHeight > 0) p.cacheHeight = int(*t.cacheHeight);
    return look;
}

// The engine's placeholder picture; a grey broken-image glyph when the picture itself is missing.
kit::WidgetRef unknownPicture() {
    return kit::Image::asset(u"assets/images/unknown.png"_s,
                             {.errorBuilder =
                                  [](kit::BuildContext&, const QString&) {
                                      return kit::make<kit::Icon>({.icon = kit::IconData::material(kBrokenImageGlyph),
                                                                   .size = 48,
                                                                   .color = kit::Color(0xFF9E9E9E)});
                                  }},
                             u"varn"_s);
}

kit::WidgetRef networkImage(const ImageLook& look, const QString& address) {
    kit::ImageProps props = look.props;
    props.loadingBuilder = [](kit::BuildContext&, kit::WidgetRef child,
                              const std::optional<kit::ImageChunkEvent>& progress) -> kit::WidgetRef {
        if (!progress) return child;
        std::optional<double> value;
        if (progress->expectedTotalBytes && *progress->expectedTotalBytes > 0)
            value = double(progress->cumulativeBytesLoaded) / double(*progress->expectedTotalBytes);
        return kit::make<kit::Center>({.child = kit::make<kit::CircularProgressIndicator>({.value = value})});
    };
    props.errorBuilder = [](kit::BuildContext&, const QString&) { return unknownPicture(); };
    return kit::Image::network(address, std::move(props), look.scale);
}

kit::WidgetRef editGlyph() {
    return kit::make<kit::Icon>(
        {.icon = kit::IconData::material(kEditGlyph), .size = 18, .color = kit::Color(0xFF2196F3)});
}

template <typename Step> void startImageStep(Step step) {
    [](Step s) -> QCoro::Task<void> {
        try {
            co_await s();
        } catch (const std::exception& e) {
            qWarning().noquote() << e.what();
        }
    }(std::move(step));
}

} // namespace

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
        .event(u"onImageChange"_s, u"Function"_s);
}

KeyValueTypes ImageT::getKeyValueType(ComponentKeyType which) const {
    // The change event is named among all keys only.
    if (which != ComponentKeyType::all) return {};
    return Descriptor::getKeyValueType(which);
}

base::Value ImageT::getValue(const QString& key, Component* trigger) {
    if (key == u"onImageChange"_s) return {};
    return Descriptor::getValue(key, trigger);
}

QString ImageT::cloudDisplayAddress(const QString& address, double maxWidth) {
    const QString base = cloudBucketBaseUrl();
    if (base.isEmpty() || !address.startsWith(base)) return address;
    const qint64 w = std::isfinite(maxWidth) ? qint64(std::trunc(maxWidth)) : 300;
    // An address with a query of its own takes the resize step as one more parameter.
    const QChar joint = address.contains(u'?') ? u'&' : u'?';
    return address + joint + u"x-oss-process=image/resize,w_"_s + QString::number(w) + u",m_lfit"_s;
}

kit::WidgetRef ImageT::build() {
    const QString address = src.value_or(QString());
    const ImageLook look = lookOf(*this);
    if (usingDiVazuCloudStorage != true) return networkImage(look, address);

    // Each pass starts from src, so the address carries one query, for the width of that pass.
    kit::WidgetRef sized = kit::make<kit::LayoutBuilder>(
        {.builder = [look, address](kit::BuildContext&, const kit::BoxConstraints& constraints) {
            return networkImage(look, cloudDisplayAddress(address, constraints.maxWidth));
        }});
    if (allowEditing == false) return sized;

    std::weak_ptr<ImageT> weak = std::static_pointer_cast<ImageT>(shared_from_this());
    kit::WidgetRef control;
    if (address.isEmpty()) {
        control = kit::make<kit::IconButton>({.iconSize = 18,
                                              .splashRadius = 5,
                                              .color = kit::Color(0xFF2196F3),
                                              .tooltip = u"上传"_s,
                                              .onPressed =
                                                  [weak] {
                                                      startImageStep([weak]() -> QCoro::Task<void> {
                                                          if (auto s = weak.lock()) co_await s->uploadStep();
                                                      });
                                                  },
                                              .icon = editGlyph()});
    } else {
        control = kit::make<kit::PopupMenuButton<QString>>(
            {.itemBuilder =
                 [address](kit::BuildContext&) {
                     std::vector<kit::PopupMenuItem<QString>> items{
                         {.value = kReplace, .height = 28, .child = kit::make<kit::Text>({.data = kReplace})}};
                     if (!address.isEmpty())
                         items.push_back(
                             {.value = kClear, .height = 28, .child = kit::make<kit::Text>({.data = kClear})});
                     return items;
                 },
             .tooltip = u"编辑"_s,
             .elevation = 3,
             .padding = kit::EdgeInsets::zero(),
             .offset = kit::Offset(28, 28),
             .icon = editGlyph(),
             .onSelected =
                 [weak](const QString& choice) {
                     startImageStep([weak, choice]() -> QCoro::Task<void> {
                         if (auto s = weak.lock()) co_await s->menuStep(choice);
                     });
                 }});
    }
    AppT* app = componentGetApp(this);
    const bool design = app && app == app_edit();
    return kit::make<kit::Stack>(
        {.children = {sized, kit::Positioned::fill(kit::make<kit::AbsorbPointer>(
                                 {.absorbing = design, .child = kit::make<kit::Center>({.child = control})}))}});
}

ImageT::BusyGuard::BusyGuard(std::weak_ptr<ImageT> image)
    : image_(std::move(image)) {
    if (auto s = image_.lock()) s->busy_ = true;
}

ImageT::BusyGuard::~BusyGuard() {
    if (auto s = image_.lock()) s->busy_ = false;
}

QCoro::Task<void> ImageT::uploadStep() {
    if (busy_) co_return;
    std::weak_ptr<ImageT> weak = std::static_pointer_cast<ImageT>(shared_from_this());
    const BusyGuard guard(weak);
    const QString url = co_await cloudPickAndUploadImage(weak);
    auto self = weak.lock();
    if (!self || url.isEmpty()) co_return;
    self->setValue(u"src"_s, base::Value(url));
    raiseDetached(self.get(), u"onImageChange"_s);
}

QCoro::Task<void> ImageT::menuStep(QString choice) {
    if ((choice != kReplace && choice != kClear) || busy_) co_return;
    std::weak_ptr<ImageT> weak = std::static_pointer_cast<ImageT>(shared_from_this());
    const BusyGuard guard(weak);
    const QString old = src.value_or(QString());
    auto app = cloudOwnerApp(this);
    // A replacement uploads first, so that a cancelled or failed upload keeps the picture and its file.
    QString next;
    if (choice == kReplace) {
        next = co_await cloudPickAndUploadImage(weak);
        if (next.isEmpty()) co_return;
    }
    const auto del = componentCloudFiles().del;
    bool deleted = false;
    if (del && app) deleted = co_await del(app, old);
    auto self = weak.lock();
    if (!self) co_return;
    if (!deleted) {
        VarnToast::showText(u"清空源图像失败"_s, VarnToast::kRed);
        // The new upload would be left behind unreferenced.
        if (!next.isEmpty() && del && app) co_await del(app, next);
        co_return;
    }
    self->setValue(u"src"_s, base::Value(next));
    raiseDetached(self.get(), u"onImageChange"_s);
}
