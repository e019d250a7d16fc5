/*
 * Paints a surface with shadow, fill, outline and optional clipping, and animates it when its
 * elevation, colour or shape changes. MaterialState holds one controller and the start values of
 * the current run; each tick rebuilds, build blends towards the target, and the resulting Look
 * goes through MaterialSurface to RenderMaterial. What the last build showed is kept, so a new run
 * can start from it. Card only fills in defaults and delegates to Material.
 */
#include "kit/material/Material.h"

#include "kit/animation/AnimationController.h"
#include "kit/animation/Tween.h"
#include "kit/widgets/Text.h"

namespace kit {

void RenderMaterial::setLook(const Look& look) {
    // A rebuild that leads to the same look costs no repaint.
    if (look == look_) return;
    look_ = look;
    markNeedsPaint();
}

namespace {

// The outline's side as a stroke along the inside of the shape.
void paintSide(Canvas& canvas, const ShapeBorder& shape, const Rect& rect) {
    const double w = shape.side.paintedWidth();
    if (w <= 0) return;
    // A stroke is centred on its path, so the path moves inwards by half the width to keep the
    // whole stroke inside the shape. With a width of 2, a 100 by 50 rectangle becomes 98 by 48 and
    // a corner radius of 4 becomes 3. Radii stop at 0, as a small one would otherwise turn
    // negative.
    ShapeBorder centre = shape;
    auto shrink = [w](Radius r) { return Radius{std::max(0.0, r.x - w / 2), std::max(0.0, r.y - w / 2)}; };
    const BorderRadius& b = shape.borderRadius;
    centre.borderRadius = {shrink(b.topLeft), shrink(b.topRight), shrink(b.bottomLeft), shrink(b.bottomRight)};
    canvas.drawPath(centre.outerPath(rect.deflate(w / 2)),
                    Paint{.color = shape.side.color, .style = PaintingStyle::stroke, .strokeWidth = w});
}

} // namespace

void RenderMaterial::paint(PaintingContext& context, Offset offset) {
    Canvas& canvas = context.canvas();
    const Rect rect = Rect::fromOffsetSize(offset, size());
    const Path outline = look_.shape.outerPath(rect);
    // A material without a colour casts no shadow, whatever its elevation. The last argument tells
    // the canvas that the shadow will be visible through the surface.
    if (look_.elevation > 0 && look_.color)
        canvas.drawShadow(outline, look_.shadowColor, look_.elevation, look_.color->isTransparent());
    if (look_.color && !look_.color->isTransparent()) canvas.drawPath(outline, Paint{.color = *look_.color});
    if (!look_.borderOnForeground) paintSide(canvas, look_.shape, rect);
    if (child_) {
        // The clip path is built around a zero origin because the offset is passed separately,
        // unlike the outline above, which already contains it.
        if (look_.clipBehavior != Clip::none)
            context.pushClipPath(
                offset, look_.shape.outerPath(Rect::fromOffsetSize({}, size())),
                [this](PaintingContext& c, Offset o) { c.paintChild(child_, o); }, look_.clipBehavior);
        else
            context.paintChild(child_, offset);
    }
    if (look_.borderOnForeground) paintSide(canvas, look_.shape, rect);
}

// Tests the shape and not the box, so a point in the cut-off part of a rounded corner misses.
bool RenderMaterial::hitTestSelf(Offset position) {
    return look_.shape.outerPath(Rect::fromOffsetSize({}, size())).contains(position);
}

bool RenderMaterial::hitTestChildren(HitTestResult& result, Offset position) {
    // Children that are clipped away cannot be hit either; without clipping they can be hit
    // outside the shape.
    if (look_.clipBehavior != Clip::none && !hitTestSelf(position)) return false;
    return RenderProxyBox::hitTestChildren(result, position);
}

namespace {

class MaterialSurface : public SingleChildRenderObjectWidget {
public:
    struct Props {
        RenderMaterial::Look look{};
        WidgetRef child{};
    };
    explicit MaterialSurface(Props p)
        : props(std::move(p)) {}
    const Props props{};
    const WidgetRef& childWidget() const override { return props.child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override {
        static_cast<RenderMaterial&>(r).setLook(props.look);
    }

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override { return std::make_unique<RenderMaterial>(); }
};

std::optional<Color> defaultColor(const Material::Props& p, const ThemeData& theme) {
    // An explicit colour wins for each type, transparency included.
    if (p.color) return p.color;
    switch (p.type) {
    case MaterialType::card:
        return theme.cardColor;
    case MaterialType::transparency:
        return std::nullopt;
    default:
        return theme.canvasColor;
    }
}

// Runs elevation and colour to each new value over the animation duration.
class MaterialState : public StateOf<Material> {
public:
    void initState() override {
        // Starts at 1, the end of a run, so the first build shows the target values without
        // animating.
        controller_ = AnimationController::create(*context().scheduler(),
                                                  {.duration = widget().props.animationDuration, .value = 1.0});
        controller_->addListener([this] { setState(); });
        elevation_ = {widget().props.elevation, widget().props.elevation};
    }
    void didUpdateWidget(const StatefulWidget& oldWidget) override {
        const auto& old = static_cast<const Material&>(oldWidget).props;
        controller_->setDuration(widget().props.animationDuration);
        const ShapeBorder newShape = Material::shapeOf(widget().props);
        // Only a change in the widget's own properties starts a run; a new theme colour shows at
        // the next build when no run is in progress.
        if (old.elevation != widget().props.elevation || old.color != widget().props.color ||
            Material::shapeOf(old) != newShape) {
            // The present elevation must be read before forward resets the controller, since it is
            // computed from the controller's value. If a run from 0 to 4 is at 2 when 8 is asked
            // for, the new run goes from 2 to 8 without a jump.
            elevation_ = {currentElevation(), widget().props.elevation};
            fromColor_ = shownColor_;
            fromShape_ = shownShape_;
            controller_->forward(0.0);
        }
    }
    void dispose() override { controller_->dispose(); }

    WidgetRef build(BuildContext& context) override {
        const ThemeData& theme = Theme::of(context);
        const auto& p = widget().props;
        const std::optional<Color> target = defaultColor(p, theme);
        const double t = Curves::fastOutSlowIn->transform(controller_->value());
        // Blending needs a colour at both ends; if one is missing, as with a transparent type, the
        // target applies at once.
        if (target && fromColor_ && t < 1.0)
            shownColor_ = lerpValue(*fromColor_, *target, t);
        else
            shownColor_ = target;
        const ShapeBorder targetShape = Material::shapeOf(p);
        // At the end of the run the exact target is used and the old start shape no longer
        // matters.
        shownShape_ = fromShape_ && t < 1.0 ? lerpShapeBorder(*fromShape_, targetShape, t) : targetShape;
        RenderMaterial::Look look{
            .shape = shownShape_,
            .color = shownColor_,
            .shadowColor = p.shadowColor.value_or(theme.shadowColor),
            .elevation = currentElevation(),
            .clipBehavior = p.clipBehavior,
            .borderOnForeground = p.borderOnForeground,
        };
        WidgetRef content = p.child;
        if (content && p.textStyle) content = make<DefaultTextStyle>({.style = *p.textStyle, .child = content});
        return make<MaterialSurface>({.look = look, .child = content});
    }

private:
    // Uses the same curve as build, so elevation, colour and shape move in step.
    double currentElevation() const {
        return lerpValue(elevation_.first, elevation_.second, Curves::fastOutSlowIn->transform(controller_->value()));
    }
    std::shared_ptr<AnimationController> controller_{};
    std::pair<double, double> elevation_{};
    std::optional<Color> fromColor_{};
    // Written by each build and read as the start colour when the next run begins.
    std::optional<Color> shownColor_{};
    std::optional<ShapeBorder> fromShape_{};
    ShapeBorder shownShape_{};
};

} // namespace

std::unique_ptr<State> Material::createState() const {
    return std::make_unique<MaterialState>();
}

// An explicit shape comes first, then the circle type, which ignores a border radius, then the
// border radius. After that cards get corners of 4, buttons corners of 2, and other types the
// default shape. Used for old and new properties alike when looking for a change.
ShapeBorder Material::shapeOf(const Props& p) {
    if (p.shape) return *p.shape;
    if (p.type == MaterialType::circle) return ShapeBorder::circle();
    if (p.borderRadius) return ShapeBorder::rounded(*p.borderRadius);
    switch (p.type) {
    case MaterialType::card:
        return ShapeBorder::rounded(BorderRadius::circular(4));
    case MaterialType::button:
        return ShapeBorder::rounded(BorderRadius::circular(2));
    default:
        return {};
    }
}

WidgetRef Card::build(BuildContext& context) const {
    const ThemeData& theme = Theme::of(context);
    // Each value comes from the card first, then the card theme, then a fixed default such as a
    // margin of 4 or an elevation of 1. A shadow colour missing from both stays unset, and
    // Material then takes the theme's.
    return make<Padding>({
        .padding = props.margin.value_or(theme.cardTheme.margin.value_or(EdgeInsets::all(4))),
        .child = make<Material>({
            .type = MaterialType::card,
            .elevation = props.elevation.value_or(theme.cardTheme.elevation.value_or(1)),
            .color = props.color.value_or(theme.cardTheme.color.value_or(theme.cardColor)),
            .shadowColor = props.shadowColor ? props.shadowColor : theme.cardTheme.shadowColor,
            .shape =
                props.shape.value_or(theme.cardTheme.shape.value_or(ShapeBorder::rounded(BorderRadius::circular(4)))),
            .borderOnForeground = props.borderOnForeground,
            .clipBehavior = props.clipBehavior,
            .child = props.child,
        }),
    });
}

} // namespace kit
