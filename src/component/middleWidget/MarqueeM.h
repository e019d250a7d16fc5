/*
 * Declares a stateless view whose optional settings are resolved to concrete ticker values when it
 * is built.
 */
#pragma once
// The marquee component's view: its values, copied, handed to the toolkit's ticker line.
#include "kit/animation/Curves.h"
#include "kit/painting/Geometry.h"
#include "kit/rendering/RenderFlex.h"
#include "kit/text/TextStyle.h"
#include "kit/widgets/Framework.h"

// An empty optional means that the value was absent, which differs from 0 or false: build picks a
// default for layout and motion, while the text style receives the gap as it is.
struct MarqueeMProps {
    kit::KeyRef key{};
    std::optional<QString> data{};
    // Goes into the text style next to size and spacing; it does not set the height of the widget.
    std::optional<double> height{};
    std::optional<double> letterSpacing{};
    std::optional<double> wordSpacing{};
    std::optional<QString> fontFamily{};
    std::optional<kit::Color> textColor{};
    std::optional<double> textSize{};
    std::optional<kit::FontWeight> fontWeight{};
    std::optional<kit::TextDecoration> textDecoration{};
    std::optional<kit::Axis> scrollAxis{};
    std::optional<kit::CrossAxisAlignment> crossAxisAlignment{};
    std::optional<double> blankSpace{};
    std::optional<double> velocity{};
    std::optional<kit::Duration> pauseAfterRound{};
    std::optional<double> startPadding{};
    std::optional<kit::Duration> accelerationDuration{};
    std::optional<kit::Duration> decelerationDuration{};
    std::optional<kit::CurveRef> accelerationCurve{};
    std::optional<kit::CurveRef> decelerationCurve{};
    std::optional<kit::Duration> startAfter{};
    std::optional<bool> showFadingOnlyWhenScrolling{};
    std::optional<double> fadingEdgeStartFraction{};
    std::optional<double> fadingEdgeEndFraction{};
    // Wider than the int handed to the ticker, so build clamps it before narrowing.
    std::optional<std::int64_t> numberOfRounds{};
};
class MarqueeM : public kit::PropsWidget<kit::StatelessWidget, MarqueeMProps> {
public:
    using PropsWidget::PropsWidget;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
