#include "kit/widgets/ImplicitAnimations.h"

#include "kit/animation/AnimationController.h"
#include "kit/animation/Tween.h"
#include "kit/widgets/TickerProvider.h"

namespace kit {

namespace {

// `b` with the listed fields blended from `a`: fields not listed take the new value at once.
template <class V, class... M> V lerpFields(const V& a, const V& b, double t, M V::*... fields) {
    V out = b;
    ((out.*fields = lerpValue(a.*fields, b.*fields, t)), ...);
    return out;
}

// Runs from the value shown now to each new target the widget names. `Traits` reads the target (a `Value` with
// ==), blends two of them and builds the widget for one.
template <class W, class Traits> class ImplicitAnimationState : public SingleTickerProviderStateMixin<W> {
    using Value = typename Traits::Value;
    using Base = SingleTickerProviderStateMixin<W>;

public:
    void initState() override {
        begin_ = end_ = Traits::target(this->widget());
        controller_ = AnimationController::create(*this, {.duration = this->widget().props.duration, .value = 1.0});
        controller_->addListener([this] {
            if (!updating_) this->setState();
        });
        controller_->addStatusListener([this](AnimationStatus s) {
            if (s == AnimationStatus::completed && this->widget().props.onEnd) this->widget().props.onEnd();
        });
    }
    void didUpdateWidget(const StatefulWidget&) override {
        controller_->setDuration(this->widget().props.duration);
        Value next = Traits::target(this->widget());
        if (next == end_) return;
        // The widget rebuilds after this anyway: the jump back to the start needs no rebuild of its own.
        updating_ = true;
        begin_ = value();
        end_ = std::move(next);
        controller_->forward(0.0);
        updating_ = false;
    }
    void dispose() override {
        controller_->dispose();
        Base::dispose();
    }
    WidgetRef build(BuildContext&) override { return Traits::build(this->widget(), value()); }

    // The value shown now.
    Value value() const {
        const CurveRef& curve = this->widget().props.curve;
        const double t = (curve ? curve : Curves::linear)->transform(controller_->value());
        if (t == 1.0) return end_;
        return Traits::lerp(begin_, end_, t);
    }

private:
    Value begin_{}, end_{};
    std::shared_ptr<AnimationController> controller_;
    bool updating_ = false;
};

template <class W, class Traits> std::unique_ptr<State> implicitState() {
    return std::make_unique<ImplicitAnimationState<W, Traits>>();
}

template <class V> struct WholeValue {
    using Value = V;
    static V lerp(const V& a, const V& b, double t) { return lerpValue(a, b, t); }
};

struct OpacityTraits : WholeValue<double> {
    static double target(const AnimatedOpacity& w) { return w.props.opacity; }
    static WidgetRef build(const AnimatedOpacity& w, double v) {
        return make<Opacity>({.opacity = v, .child = w.props.child});
    }
};

struct PaddingTraits : WholeValue<EdgeInsets> {
    static EdgeInsets target(const AnimatedPadding& w) { return w.props.padding; }
    static WidgetRef build(const AnimatedPadding& w, EdgeInsets v) {
        return make<Padding>({.padding = v, .child = w.props.child});
    }
};

struct AlignTraits {
    struct Value {
        Alignment alignment{};
        std::optional<double> widthFactor{}, heightFactor{};
        bool operator==(const Value&) const = default;
    };
    static Value target(const AnimatedAlign& w) {
        return {w.props.alignment, w.props.widthFactor, w.props.heightFactor};
    }
    static Value lerp(const Value& a, const Value& b, double t) {
        return lerpFields(a, b, t, &Value::alignment, &Value::widthFactor, &Value::heightFactor);
    }
    static WidgetRef build(const AnimatedAlign& w, const Value& v) {
        return make<Align>({.widthFactor = v.widthFactor,
                            .heightFactor = v.heightFactor,
                            .alignment = v.alignment,
                            .child = w.props.child});
    }
};

struct ContainerTraits {
    // The values, held as the props of the Container they are drawn as (sizes within the constraints, a colour as
    // the decoration), so that a blend is built once where it is drawn from. The child and the clip are the
    // widget's own and join when it builds.
    struct Value {
        Container::Props props{};
        bool operator==(const Value& o) const {
            const Container::Props &a = props, &b = o.props;
            return a.constraints == b.constraints && a.margin == b.margin && a.padding == b.padding &&
                   a.alignment == b.alignment && a.decoration == b.decoration &&
                   a.foregroundDecoration == b.foregroundDecoration && a.transform == b.transform &&
                   a.transformAlignment == b.transformAlignment;
        }
    };
    static Value target(const AnimatedContainer& w) {
        const auto& p = w.props;
        std::optional<BoxConstraints> constraints = p.constraints;
        if (p.width || p.height)
            constraints =
                constraints ? constraints->tighten(p.width, p.height) : BoxConstraints::tightFor(p.width, p.height);
        std::optional<Decoration> decoration = p.decoration;
        if (p.color) decoration = BoxDecoration{.color = p.color};
        return {{.constraints = constraints,
                 .margin = p.margin,
                 .padding = p.padding,
                 .alignment = p.alignment,
                 .decoration = std::move(decoration),
                 .foregroundDecoration = p.foregroundDecoration,
                 .transform = p.transform,
                 .transformAlignment = p.transformAlignment}};
    }
    // Every field blends: each is built once, without a copy of the target to overwrite.
    static Value lerp(const Value& from, const Value& to, double t) {
        const Container::Props &a = from.props, &b = to.props;
        return {{.constraints = lerpValue(a.constraints, b.constraints, t),
                 .margin = lerpValue(a.margin, b.margin, t),
                 .padding = lerpValue(a.padding, b.padding, t),
                 .alignment = lerpValue(a.alignment, b.alignment, t),
                 .decoration = lerpValue(a.decoration, b.decoration, t),
                 .foregroundDecoration =
                     lerpValue(a.foregroundDecoration.toOptional(), b.foregroundDecoration.toOptional(), t),
                 .transform = lerpValue(a.transform.toOptional(), b.transform.toOptional(), t),
                 .transformAlignment = lerpValue(a.transformAlignment, b.transformAlignment, t)}};
    }
    static Container::Props& withWidgetsOwn(const AnimatedContainer& w, Value& v) {
        v.props.clipBehavior = w.props.clipBehavior;
        v.props.child = w.props.child;
        return v.props;
    }
    // The container's widgets straight away: a Container between would rebuild on every frame of a run as well.
    static WidgetRef build(const AnimatedContainer& w, Value v) {
        return Container::compose(std::move(withWidgetsOwn(w, v)));
    }
};

struct PositionedTraits {
    struct Value {
        std::optional<double> left{}, top{}, right{}, bottom{}, width{}, height{};
        bool operator==(const Value&) const = default;
    };
    static Value target(const AnimatedPositioned& w) {
        const auto& p = w.props;
        return {p.left, p.top, p.right, p.bottom, p.width, p.height};
    }
    static Value lerp(const Value& a, const Value& b, double t) {
        return lerpFields(a, b, t, &Value::left, &Value::top, &Value::right, &Value::bottom, &Value::width,
                          &Value::height);
    }
    static WidgetRef build(const AnimatedPositioned& w, const Value& v) {
        return make<Positioned>({.left = v.left,
                                 .top = v.top,
                                 .right = v.right,
                                 .bottom = v.bottom,
                                 .width = v.width,
                                 .height = v.height,
                                 .child = w.props.child});
    }
};

struct TextStyleTraits : WholeValue<TextStyle> {
    static TextStyle target(const AnimatedDefaultTextStyle& w) { return w.props.style; }
    static WidgetRef build(const AnimatedDefaultTextStyle& w, const TextStyle& v) {
        const auto& p = w.props;
        return make<DefaultTextStyle>({.style = v,
                                       .textAlign = p.textAlign,
                                       .softWrap = p.softWrap,
                                       .overflow = p.overflow,
                                       .maxLines = p.maxLines,
                                       .child = p.child});
    }
};

} // namespace

std::unique_ptr<State> AnimatedOpacity::createState() const {
    return implicitState<AnimatedOpacity, OpacityTraits>();
}

std::unique_ptr<State> AnimatedPadding::createState() const {
    return implicitState<AnimatedPadding, PaddingTraits>();
}

std::unique_ptr<State> AnimatedAlign::createState() const {
    return implicitState<AnimatedAlign, AlignTraits>();
}

std::unique_ptr<State> AnimatedContainer::createState() const {
    return implicitState<AnimatedContainer, ContainerTraits>();
}

std::optional<Container::Props> AnimatedContainer::shownProps(const Element& element) {
    using ContainerState = ImplicitAnimationState<AnimatedContainer, ContainerTraits>;
    const auto* state = dynamic_cast<const ContainerState*>(element.stateBase());
    if (!state) return std::nullopt;
    ContainerTraits::Value shown = state->value();
    return ContainerTraits::withWidgetsOwn(state->widget(), shown);
}

WidgetRef AnimatedPositioned::fromRect(const Rect& rect, WidgetRef child, Duration duration, CurveRef curve,
                                       KeyRef key) {
    return make<AnimatedPositioned>({.key = std::move(key),
                                     .left = rect.left,
                                     .top = rect.top,
                                     .width = rect.width(),
                                     .height = rect.height(),
                                     .duration = duration,
                                     .curve = std::move(curve),
                                     .child = std::move(child)});
}

std::unique_ptr<State> AnimatedPositioned::createState() const {
    return implicitState<AnimatedPositioned, PositionedTraits>();
}

std::unique_ptr<State> AnimatedDefaultTextStyle::createState() const {
    return implicitState<AnimatedDefaultTextStyle, TextStyleTraits>();
}

} // namespace kit
