/*
 * Declares the settings of a scrolling text as optionals, which describe() binds to keys and
 * build() passes on to the view.
 */
#pragma once
// One text scrolling endlessly along an axis, a ticker line; not translated and not auto-sized.
#include "component/enum/Axis.h"
#include "component/enum/CrossAxisAlignment.h"
#include "component/enum/TextDecoration.h"
#include "component/staticConst/Curves.h"
#include "component/staticConst/FontWeight.h"
#include "component/widget/LayoutFamily.h"

class MarqueeT final : public Descriptor<MarqueeT> {
public:
    // Being explicit, it keeps a bare text from turning into a component by conversion.
    explicit MarqueeT(std::optional<QString> data = QStringLiteral("瓦恩，雕刻你的创造！"));

    std::optional<QString> data;
    // From here to textDecoration the constructor sets nothing, so a new object leaves these to
    // the view.
    std::optional<double> height;
    std::optional<double> letterSpacing;
    std::optional<double> wordSpacing;
    std::optional<QString> fontFamily;
    std::optional<kit::Color> textColor;
    std::optional<double> textSize;
    std::optional<kit::FontWeight> fontWeight;
    std::optional<kit::TextDecoration> textDecoration;
    // From here to fadingEdgeEndFraction the constructor gives each field a value, so an empty one
    // has been cleared later.
    std::optional<kit::Axis> scrollAxis;
    std::optional<kit::CrossAxisAlignment> crossAxisAlignment;
    std::optional<double> blankSpace;
    std::optional<double> velocity;
    std::optional<kit::Duration> pauseAfterRound;
    std::optional<double> startPadding;
    std::optional<kit::Duration> accelerationDuration;
    std::optional<kit::Duration> decelerationDuration;
    std::optional<kit::CurveRef> accelerationCurve;
    std::optional<kit::CurveRef> decelerationCurve;
    std::optional<kit::Duration> startAfter;
    std::optional<bool> showFadingOnlyWhenScrolling;
    std::optional<double> fadingEdgeStartFraction;
    std::optional<double> fadingEdgeEndFraction;
    // Unset in a new object, so the view is then given no number of rounds.
    std::optional<std::int64_t> numberOfRounds;

    static KeyTable<MarqueeT> describe();
    kit::WidgetRef build() override;
};
