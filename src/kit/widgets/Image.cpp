#include "kit/widgets/Image.h"

#include "kit/foundation/KitErrors.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/SemanticsWidgets.h"

namespace kit {

namespace {

class RenderImage : public RenderBox {
public:
    void configure(const RawImageProps& p, TextDirection direction) {
        const bool sizeChanged = p.width != props_.width || p.height != props_.height ||
                                 p.image.size() != props_.image.size() ||
                                 p.image.devicePixelRatio() != props_.image.devicePixelRatio();
        const bool tintChanged = p.color != props_.color || p.colorBlendMode != props_.colorBlendMode ||
                                 p.image.cacheKey() != props_.image.cacheKey();
        props_ = p;
        direction_ = direction;
        if (tintChanged) tinted_ = {};
        if (sizeChanged) markNeedsLayout();
        markNeedsPaint();
    }
    void performLayout() override { setSize(sizeFor(constraints())); }
    Size computeDryLayout(const BoxConstraints& c) override { return sizeFor(c); }
    double computeMinIntrinsicWidth(double height) override { return computeMaxIntrinsicWidth(height); }
    double computeMaxIntrinsicWidth(double height) override {
        return sizeFor(BoxConstraints::tightForFinite(kInfinity, height)).width;
    }
    double computeMinIntrinsicHeight(double width) override { return computeMaxIntrinsicHeight(width); }
    double computeMaxIntrinsicHeight(double width) override {
        return sizeFor(BoxConstraints::tightForFinite(width)).height;
    }
    bool hitTestSelf(Offset) override { return true; }

    void paint(PaintingContext& context, Offset offset) override {
        if (props_.image.isNull() || size_.isEmpty()) return;
        const QImage& image = tintedImage();
        Canvas& canvas = context.canvas();
        const bool flip = props_.matchTextDirection && direction_ == TextDirection::rtl;
        canvas.save();
        if (flip) {
            canvas.translate(offset.dx * 2 + size_.width, 0);
            canvas.scale(-1, 1);
        }
        paintImage(canvas, Rect::fromOffsetSize(offset, size_), image, props_.fit.value_or(BoxFit::scaleDown),
                   props_.alignment, props_.isAntiAlias ? FilterQuality::high : props_.filterQuality);
        canvas.restore();
    }
    QString debugName() const override { return QStringLiteral("RenderImage"); }

private:
    Size sizeFor(BoxConstraints c) const {
        c = BoxConstraints::tightForFinite(props_.width.value_or(kInfinity), props_.height.value_or(kInfinity))
                .enforce(c);
        if (props_.image.isNull()) return c.smallest();
        const QSizeF logical = props_.image.deviceIndependentSize();
        return c.constrainSizeAndAttemptToPreserveAspectRatio({logical.width(), logical.height()});
    }
    // The image with its colour blended in, made once per image and colour.
    const QImage& tintedImage() {
        if (!props_.color) return props_.image;
        if (tinted_.isNull()) {
            tinted_ = props_.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            ColorFilter::modeFilter(*props_.color, props_.colorBlendMode.value_or(BlendMode::srcIn)).apply(tinted_);
            tinted_.setDevicePixelRatio(props_.image.devicePixelRatio());
        }
        return tinted_;
    }

    RawImageProps props_{};
    TextDirection direction_ = TextDirection::ltr;
    QImage tinted_{};
};

class ImageState : public StateOf<Image> {
public:
    void didChangeDependencies() override { resolve(); }
    void didUpdateWidget(const StatefulWidget& oldWidget) override {
        const auto& old = static_cast<const Image&>(oldWidget).props;
        const auto& now = widget().props;
        const bool sameSource = old.image && now.image && old.image->cacheKey() == now.image->cacheKey();
        if (!sameSource || old.cacheWidth != now.cacheWidth || old.cacheHeight != now.cacheHeight) resolve();
    }
    void dispose() override { unlisten(); }

    WidgetRef build(BuildContext& context) override {
        const auto& p = widget().props;
        if (error_ && p.errorBuilder) return p.errorBuilder(context, *error_);
        WidgetRef image = make<RawImage>({.image = image_ ? image_->image : QImage{},
                                          .width = p.width,
                                          .height = p.height,
                                          .color = p.color,
                                          .colorBlendMode = p.colorBlendMode,
                                          .fit = p.fit,
                                          .alignment = p.alignment,
                                          .matchTextDirection = p.matchTextDirection,
                                          .isAntiAlias = p.isAntiAlias,
                                          .filterQuality = p.filterQuality});
        // A labelled picture reads as an image with its label; an unlabelled one, or one left out, not at all.
        const bool described = p.semanticLabel && !p.excludeFromSemantics;
        image = make<Semantics>({.properties = {.label = described ? p.semanticLabel : std::nullopt,
                                                .image = described ? std::optional(true) : std::nullopt},
                                 .excludeSemantics = p.excludeFromSemantics,
                                 .child = image});
        if (!p.loadingBuilder) return image;
        return p.loadingBuilder(context, image, loaded_ ? std::nullopt : progress_);
    }

private:
    void resolve() {
        const auto& p = widget().props;
        unlisten();
        if (!p.gaplessPlayback) image_.reset();
        error_.reset();
        progress_.reset();
        loaded_ = false;
        if (!p.image) {
            error_ = QStringLiteral("no image source");
            return;
        }
        completer_ = ImageCache::instance().resolve(p.image, p.cacheWidth, p.cacheHeight);
        if (completer_->image()) {
            image_ = completer_->image();
            loaded_ = true;
            return;
        }
        if (completer_->error()) return onError(*completer_->error(), false);
        progress_ = completer_->lastChunk();
        ImageStreamCompleter::Listener listener;
        listener.onImage = [this](const ImageInfo& info) {
            setState([&] {
                image_ = info;
                loaded_ = true;
                progress_.reset();
            });
        };
        listener.onChunk = [this](const ImageChunkEvent& chunk) {
            if (!widget().props.loadingBuilder) return;
            setState([&] { progress_ = chunk; });
        };
        listener.onError = [this](const QString& error) { onError(error, true); };
        listenerId_ = completer_->addListener(std::move(listener));
    }
    void onError(const QString& error, bool rebuild) {
        const auto& p = widget().props;
        if (!p.errorBuilder)
            KitErrors::report({error, QStringLiteral("loading image ") + (p.image ? p.image->cacheKey() : QString{})});
        if (rebuild) return setState([&] { error_ = error; });
        error_ = error;
    }
    void unlisten() {
        if (completer_ && listenerId_) completer_->removeListener(listenerId_);
        listenerId_ = 0;
        completer_.reset();
    }

    std::shared_ptr<ImageStreamCompleter> completer_{};
    int listenerId_ = 0;
    std::optional<ImageInfo> image_{};
    std::optional<QString> error_{};
    std::optional<ImageChunkEvent> progress_{};
    bool loaded_ = false;
};

WidgetRef withSource(ImageProps props, ImageProviderRef source) {
    props.image = std::move(source);
    return make<Image>(std::move(props));
}

} // namespace

std::unique_ptr<RenderObject> RawImage::makeRenderObject() const {
    return std::make_unique<RenderImage>();
}

void RawImage::updateRenderObject(BuildContext& context, RenderObject& r) const {
    static_cast<RenderImage&>(r).configure(props, Directionality::of(context));
}

std::unique_ptr<State> Image::createState() const {
    return std::make_unique<ImageState>();
}

WidgetRef Image::network(QString url, Props props, double scale) {
    return withSource(std::move(props), NetworkImage::make(std::move(url), scale));
}

WidgetRef Image::file(QString path, Props props, double scale) {
    return withSource(std::move(props), FileImage::make(std::move(path), scale));
}

WidgetRef Image::memory(QByteArray bytes, Props props, double scale) {
    return withSource(std::move(props), MemoryImage::make(std::move(bytes), scale));
}

WidgetRef Image::asset(QString name, Props props, QString package) {
    return withSource(std::move(props), AssetImage::make(std::move(name), std::move(package)));
}

} // namespace kit
