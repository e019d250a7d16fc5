#pragma once

// Material surfaces: a shaped sheet with an elevation shadow that clips and colours what it holds.

#include "kit/material/Theme.h"
#include "kit/widgets/Basic.h"

#include <chrono>

namespace kit {

enum class MaterialType { canvas, card, circle, button, transparency };

// Paints a shape filled with a colour over its elevation shadow, then the child (clipped when asked), then the
// shape's outline.
class RenderMaterial : public RenderProxyBox {
public:
    struct Look {
        ShapeBorder shape{};
        std::optional<Color> color{};
        Color shadowColor = Colors::black;
        double elevation = 0;
        Clip clipBehavior = Clip::none;
        bool borderOnForeground = true;
        bool operator==(const Look&) const = default;
    };
    void setLook(const Look& look);
    const Look& look() const { return look_; }
    void paint(PaintingContext& context, Offset offset) override;

protected:
    bool hitTestSelf(Offset position) override;
    bool hitTestChildren(HitTestResult& result, Offset position) override;

private:
    Look look_{};
};

struct MaterialProps {
    KeyRef key{};
    MaterialType type = MaterialType::canvas;
    double elevation = 0;
    std::optional<Color> color{};
    std::optional<Color> shadowColor{};
    std::optional<TextStyle> textStyle{};
    std::optional<BorderRadius> borderRadius{};
    std::optional<ShapeBorder> shape{};
    bool borderOnForeground = true;
    Clip clipBehavior = Clip::none;
    Duration animationDuration{std::chrono::milliseconds(200)};
    WidgetRef child{};
};
class Material : public PropsWidget<StatefulWidget, MaterialProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
    // The outline a surface of these props takes.
    static ShapeBorder shapeOf(const Props& p);
};

// A rounded, raised card on the theme's card colour.
struct CardProps {
    KeyRef key{};
    std::optional<Color> color{};
    std::optional<Color> shadowColor{};
    std::optional<double> elevation{};
    std::optional<ShapeBorder> shape{};
    bool borderOnForeground = true;
    std::optional<EdgeInsets> margin{};
    Clip clipBehavior = Clip::none;
    bool semanticContainer = true;
    WidgetRef child{};
};
class Card : public PropsWidget<StatelessWidget, CardProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

} // namespace kit
