/*
 * Hands view metrics down the widget tree and turns them into padding. SafeArea reads the nearest
 * data, pads its child by it and wraps that child in a new MediaQuery with the padded sides
 * zeroed, so a SafeArea nested inside does not pad for the same bar twice.
 */
#include "kit/widgets/MediaQuery.h"

namespace kit {

MediaQueryData MediaQueryData::removePadding(bool left, bool top, bool right, bool bottom) const {
    MediaQueryData d = *this;
    auto strip = [&](EdgeInsets& e) {
        if (left) e.left = 0;
        if (top) e.top = 0;
        if (right) e.right = 0;
        if (bottom) e.bottom = 0;
    };
    // Both fields are cleared, or a nested SafeArea with maintainBottomViewPadding would take the
    // bottom again from viewPadding.
    strip(d.padding);
    strip(d.viewPadding);
    return d;
}

bool MediaQuery::updateShouldNotify(const InheritedWidget& old) const {
    return !(static_cast<const MediaQuery&>(old).props.data == props.data);
}

std::optional<MediaQueryData> MediaQuery::maybeOf(BuildContext& context) {
    const auto* m = context.dependOnInheritedWidgetOfExactType<MediaQuery>();
    return m ? std::optional(m->props.data) : std::nullopt;
}

MediaQueryData MediaQuery::of(BuildContext& context) {
    return maybeOf(context).value_or(MediaQueryData{});
}

WidgetRef SafeArea::build(BuildContext& context) const {
    const MediaQueryData data = MediaQuery::of(context);
    EdgeInsets pad = data.padding;
    // With padding.bottom 0 and viewPadding.bottom 34, the bottom stays 34.
    if (props.maintainBottomViewPadding) pad.bottom = std::max(pad.bottom, data.viewPadding.bottom);
    // A side switched off still gets its minimum. One switched on gets the larger value, not the
    // sum: padding 24 with minimum 10 gives 24.
    const EdgeInsets insets{props.left ? std::max(pad.left, props.minimum.left) : props.minimum.left,
                            props.top ? std::max(pad.top, props.minimum.top) : props.minimum.top,
                            props.right ? std::max(pad.right, props.minimum.right) : props.minimum.right,
                            props.bottom ? std::max(pad.bottom, props.minimum.bottom) : props.minimum.bottom};
    return make<Padding>(
        {.padding = insets,
         .child = make<MediaQuery>(
             {.data = data.removePadding(props.left, props.top, props.right, props.bottom), .child = props.child})});
}

} // namespace kit
