#pragma once
// A transform box whose child can be drawn as an image first, so that the transform resamples it at a chosen
// quality instead of painting it transformed.
#include "kit/widgets/Basic.h"

namespace kit {

class RenderFilteredTransform : public RenderTransform {
public:
    bool paintsOffThread() const override;
    void setFilterQuality(std::optional<FilterQuality> quality);
    void paint(PaintingContext& context, Offset offset) override;

private:
    std::optional<FilterQuality> filterQuality_{};
};

struct FilteredTransformProps {
    KeyRef key{};
    Matrix4 transform{};
    std::optional<Offset> origin{};
    std::optional<Alignment> alignment{};
    bool transformHitTests = true;
    // None: the child is painted through the transform directly.
    std::optional<FilterQuality> filterQuality{};
    WidgetRef child{};
};
class FilteredTransform : public PropsWidget<SingleChildBoxWidget<RenderFilteredTransform>, FilteredTransformProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

} // namespace kit
