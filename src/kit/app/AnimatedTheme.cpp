/*
 * Fades from one theme to the next when the widget is given different theme data. The state keeps
 * the two ends of the fade and a controller for the progress; each controller notification
 * triggers a rebuild, which hands the blended data to a Theme around the child. lerpThemeData does
 * the blending.
 */
#include "kit/app/AnimatedTheme.h"

#include "kit/animation/AnimationController.h"
#include "kit/widgets/TickerProvider.h"

namespace kit {

namespace {

// Expands to one Color::lerp per listed member, written into out; every field passed must be a
// colour.
template <class V, class... M> void blendColors(V& out, const V& a, const V& b, double t, M V::*... fields) {
    ((out.*fields = Color::lerp(a.*fields, b.*fields, t)), ...);
}

class AnimatedThemeState : public SingleTickerProviderStateMixin<AnimatedTheme> {
public:
    void initState() override {
        begin_ = end_ = widget().props.data;
        // Starting at 1 with both ends equal shows the first theme at once, without a fade.
        controller_ = AnimationController::create(*this, {.duration = widget().props.duration, .value = 1.0});
        controller_->addListener([this] {
            if (!updating_) setState();
        });
    }
    void didUpdateWidget(const StatefulWidget&) override {
        controller_->setDuration(widget().props.duration);
        // Compared with the target, not with what is on screen, so a rebuild with the same theme
        // lets a running fade go on.
        if (widget().props.data == end_) return;
        // The widget rebuilds after this anyway.
        updating_ = true;
        // Must come before end_ and the controller change, since it reads both: a theme change
        // midway then starts from the blend on screen instead of jumping.
        begin_ = current();
        end_ = widget().props.data;
        controller_->forward(0.0);
        updating_ = false;
    }
    void dispose() override {
        controller_->dispose();
        SingleTickerProviderStateMixin<AnimatedTheme>::dispose();
    }
    WidgetRef build(BuildContext&) override { return make<Theme>({.data = current(), .child = widget().props.child}); }

private:
    ThemeData current() const {
        const CurveRef& curve = widget().props.curve;
        // Without a curve the progress is linear.
        const double t = (curve ? curve : Curves::linear)->transform(controller_->value());
        return t >= 1.0 ? end_ : lerpThemeData(begin_, end_, t);
    }
    ThemeData begin_{}, end_{};
    std::shared_ptr<AnimationController> controller_;
    bool updating_ = false;
};

} // namespace

ThemeData lerpThemeData(const ThemeData& a, const ThemeData& b, double t) {
    // Everything not listed below, such as non-colour settings, switches at the halfway point. A
    // new colour field must be added to a list to fade.
    ThemeData out = t < 0.5 ? a : b;
    blendColors(out, a, b, t, &ThemeData::primaryColor, &ThemeData::primaryColorDark, &ThemeData::primaryColorLight,
                &ThemeData::canvasColor, &ThemeData::cardColor, &ThemeData::dividerColor, &ThemeData::disabledColor,
                &ThemeData::hintColor, &ThemeData::errorColor, &ThemeData::secondaryHeaderColor,
                &ThemeData::indicatorColor, &ThemeData::scaffoldBackgroundColor, &ThemeData::dialogBackgroundColor,
                &ThemeData::shadowColor, &ThemeData::splashColor, &ThemeData::highlightColor, &ThemeData::hoverColor,
                &ThemeData::focusColor, &ThemeData::unselectedWidgetColor, &ThemeData::bottomAppBarColor);
    blendColors(out.colorScheme, a.colorScheme, b.colorScheme, t, &ColorScheme::primary, &ColorScheme::onPrimary,
                &ColorScheme::secondary, &ColorScheme::onSecondary, &ColorScheme::surface, &ColorScheme::onSurface,
                &ColorScheme::background, &ColorScheme::onBackground, &ColorScheme::error, &ColorScheme::onError);
    return out;
}

std::unique_ptr<State> AnimatedTheme::createState() const {
    return std::make_unique<AnimatedThemeState>();
}

} // namespace kit
