#pragma once

// Widgets that animate to each new value they are given: a change runs from the value shown now to the new one
// over `duration` along `curve` (linear when unset), and `onEnd` is called when a run reaches its end.

#include "kit/animation/Curves.h"
#include "kit/rendering/Events.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"

#include <chrono>

namespace kit {

// Fades its child to a new opacity whenever `opacity` changes.
struct AnimatedOpacityProps {
    KeyRef key{};
    double opacity = 1;
    Duration duration{std::chrono::milliseconds(200)};
    CurveRef curve{};
    std::function<void()> onEnd{};
    WidgetRef child{};
};
class AnimatedOpacity : public PropsWidget<StatefulWidget, AnimatedOpacityProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
};

// Moves to new padding whenever `padding` changes.
struct AnimatedPaddingProps {
    KeyRef key{};
    EdgeInsets padding{};
    Duration duration{std::chrono::milliseconds(200)};
    CurveRef curve{};
    std::function<void()> onEnd{};
    WidgetRef child{};
};
class AnimatedPadding : public PropsWidget<StatefulWidget, AnimatedPaddingProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
};

// An Align whose alignment and size factors move to each new value.
struct AnimatedAlignProps {
    KeyRef key{};
    std::optional<double> widthFactor{};
    std::optional<double> heightFactor{};
    Alignment alignment = Alignment::center();
    Duration duration{std::chrono::milliseconds(200)};
    CurveRef curve{};
    std::function<void()> onEnd{};
    WidgetRef child{};
};
class AnimatedAlign : public PropsWidget<StatefulWidget, AnimatedAlignProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
};

// A Container whose size, constraints, spacing, alignment, decorations and transform move to each new value.
// A value that is set or unset (rather than changed) appears or vanishes at once.
struct AnimatedContainerProps {
    KeyRef key{};
    std::optional<double> width{};
    std::optional<double> height{};
    std::optional<BoxConstraints> constraints{};
    std::optional<EdgeInsets> margin{};
    std::optional<EdgeInsets> padding{};
    std::optional<Alignment> alignment{};
    std::optional<Color> color{};
    std::optional<Decoration> decoration{};
    std::optional<Decoration> foregroundDecoration{};
    std::optional<Matrix4> transform{};
    std::optional<Alignment> transformAlignment{};
    Clip clipBehavior = Clip::none;
    Duration duration{std::chrono::milliseconds(200)};
    CurveRef curve{};
    std::function<void()> onEnd{};
    WidgetRef child{};
};
class AnimatedContainer : public PropsWidget<StatefulWidget, AnimatedContainerProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
    // What an AnimatedContainer's element shows now, as the props of the Container it is drawn as (sizes within
    // `constraints`, a colour as `decoration`); none for any other element.
    static std::optional<Container::Props> shownProps(const Element& element);
};

// A Positioned (in a Stack) whose edges and size move to each new value.
struct AnimatedPositionedProps {
    KeyRef key{};
    std::optional<double> left{};
    std::optional<double> top{};
    std::optional<double> right{};
    std::optional<double> bottom{};
    std::optional<double> width{};
    std::optional<double> height{};
    Duration duration{std::chrono::milliseconds(200)};
    CurveRef curve{};
    std::function<void()> onEnd{};
    WidgetRef child{};
};
class AnimatedPositioned : public PropsWidget<StatefulWidget, AnimatedPositionedProps> {
public:
    using PropsWidget::PropsWidget;
    // Positioned at `rect`, as Positioned's left, top, width and height.
    static WidgetRef fromRect(const Rect& rect, WidgetRef child, Duration duration, CurveRef curve = {},
                              KeyRef key = {});
    std::unique_ptr<State> createState() const override;
};

// A DefaultTextStyle whose style moves to each new style (sizes, colours, spacing and weight blend; families,
// decorations and the like switch halfway). Alignment, wrapping, overflow and line limits change at once.
struct AnimatedDefaultTextStyleProps {
    KeyRef key{};
    TextStyle style{};
    std::optional<TextAlign> textAlign{};
    bool softWrap = true;
    TextOverflow overflow = TextOverflow::clip;
    std::optional<int> maxLines{};
    Duration duration{std::chrono::milliseconds(200)};
    CurveRef curve{};
    std::function<void()> onEnd{};
    WidgetRef child{};
};
class AnimatedDefaultTextStyle : public PropsWidget<StatefulWidget, AnimatedDefaultTextStyleProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
};

} // namespace kit
