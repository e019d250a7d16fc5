#pragma once

#include "kit/painting/Decoration.h"
#include "kit/painting/ImageProvider.h"
#include "kit/widgets/Framework.h"

namespace kit {

// Paints a decoded image: sized by `width`/`height` or by the image itself (in logical pixels), fitted and
// aligned in its box, optionally blended with a colour.
struct RawImageProps {
    KeyRef key{};
    QImage image{};
    std::optional<double> width{};
    std::optional<double> height{};
    std::optional<Color> color{};
    std::optional<BlendMode> colorBlendMode{};
    std::optional<BoxFit> fit{};
    Alignment alignment = Alignment::center();
    bool matchTextDirection = false;
    bool isAntiAlias = false;
    FilterQuality filterQuality = FilterQuality::low;
};
class RawImage : public PropsWidget<LeafRenderObjectWidget, RawImageProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext& context, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override;
};

using ImageLoadingBuilder =
    std::function<WidgetRef(BuildContext&, WidgetRef child, const std::optional<ImageChunkEvent>& progress)>;
using ImageErrorBuilder = std::function<WidgetRef(BuildContext&, const QString& error)>;

// An image from a source (network, file, memory, asset), decoded off the UI thread at `cacheWidth` x
// `cacheHeight` device pixels when given and kept in the shared image cache. `loadingBuilder` sees the progress
// while bytes arrive (none before the first and after the image is complete); `errorBuilder` replaces the image
// when loading fails.
struct ImageProps {
    KeyRef key{};
    ImageProviderRef image{};
    std::optional<double> width{};
    std::optional<double> height{};
    std::optional<Color> color{};
    std::optional<BlendMode> colorBlendMode{};
    std::optional<BoxFit> fit{};
    Alignment alignment = Alignment::center();
    bool matchTextDirection = false;
    // Keeps the old picture while a new source loads.
    bool gaplessPlayback = false;
    bool isAntiAlias = false;
    FilterQuality filterQuality = FilterQuality::low;
    std::optional<QString> semanticLabel{};
    bool excludeFromSemantics = false;
    std::optional<int> cacheWidth{};
    std::optional<int> cacheHeight{};
    ImageLoadingBuilder loadingBuilder{};
    ImageErrorBuilder errorBuilder{};
};
class Image : public PropsWidget<StatefulWidget, ImageProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;

    static WidgetRef network(QString url, Props props = {}, double scale = 1);
    static WidgetRef file(QString path, Props props = {}, double scale = 1);
    static WidgetRef memory(QByteArray bytes, Props props = {}, double scale = 1);
    static WidgetRef asset(QString name, Props props = {}, QString package = {});
};

} // namespace kit
