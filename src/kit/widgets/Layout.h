#pragma once

// Multi-child layouts beyond Flex: stacks, wraps, flows and delegate-driven layouts.

#include "kit/rendering/RenderCustomLayout.h"
#include "kit/rendering/RenderStack.h"
#include "kit/rendering/RenderWrap.h"
#include "kit/widgets/Basic.h"

namespace kit {

struct StackProps {
    KeyRef key{};
    std::optional<Alignment> alignment{}; // the top-start corner of the ambient direction when unset
    std::optional<TextDirection> textDirection{};
    StackFit fit = StackFit::loose;
    Clip clipBehavior = Clip::hardEdge;
    WidgetList children{};
};
// Lays its children on top of each other: unpositioned ones aligned, Positioned ones by their edges.
class Stack : public PropsWidget<MultiChildRenderObjectWidget, StackProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext& context, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override { return std::make_unique<RenderStack>(); }
};

struct IndexedStackProps {
    KeyRef key{};
    std::optional<Alignment> alignment{};
    std::optional<TextDirection> textDirection{};
    StackFit sizing = StackFit::loose;
    std::optional<int> index = 0;
    WidgetList children{};
};
// A Stack that shows only the child at an index, keeping the others' state.
class IndexedStack : public PropsWidget<MultiChildRenderObjectWidget, IndexedStackProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext& context, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override { return std::make_unique<RenderIndexedStack>(); }
};

struct PositionedProps {
    KeyRef key{};
    std::optional<double> left{};
    std::optional<double> top{};
    std::optional<double> right{};
    std::optional<double> bottom{};
    std::optional<double> width{};
    std::optional<double> height{};
    WidgetRef child{};
};
// Places a Stack child by its distances from the stack's edges and/or its size.
class Positioned : public PropsWidget<ParentDataWidget, PositionedProps> {
public:
    using PropsWidget::PropsWidget;
    // Pinned to all four edges (each inset by the given amount).
    static WidgetRef fill(WidgetRef child, double left = 0, double top = 0, double right = 0, double bottom = 0,
                          KeyRef key = {});
    bool applyParentData(RenderObject& r) const override;
};

struct WrapProps {
    KeyRef key{};
    Axis direction = Axis::horizontal;
    WrapAlignment alignment = WrapAlignment::start;
    double spacing = 0;
    WrapAlignment runAlignment = WrapAlignment::start;
    double runSpacing = 0;
    WrapCrossAlignment crossAxisAlignment = WrapCrossAlignment::start;
    std::optional<TextDirection> textDirection{};
    VerticalDirection verticalDirection = VerticalDirection::down;
    Clip clipBehavior = Clip::none;
    WidgetList children{};
};
// Lays its children in runs along an axis, starting a new run when one is full.
class Wrap : public PropsWidget<MultiChildRenderObjectWidget, WrapProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext& context, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override { return std::make_unique<RenderWrap>(); }
};

struct FlowProps {
    KeyRef key{};
    std::shared_ptr<const FlowDelegate> delegate{};
    Clip clipBehavior = Clip::hardEdge;
    WidgetList children{};
};
// Lets a delegate paint its children at transforms of its choosing, cheaply repositioned without a layout.
class Flow : public PropsWidget<MultiChildRenderObjectWidget, FlowProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext& context, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override { return std::make_unique<RenderFlow>(); }
};

struct CustomMultiChildLayoutProps {
    KeyRef key{};
    std::shared_ptr<const MultiChildLayoutDelegate> delegate{};
    WidgetList children{};
};
// Lets a delegate size and place each LayoutId child by its id.
class CustomMultiChildLayout : public PropsWidget<MultiChildRenderObjectWidget, CustomMultiChildLayoutProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext& context, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override {
        return std::make_unique<RenderCustomMultiChildLayoutBox>();
    }
};

// Names a child of a CustomMultiChildLayout.
struct LayoutIdProps {
    KeyRef key{};
    QString id{};
    WidgetRef child{};
};
// Names a child of a CustomMultiChildLayout for its delegate.
class LayoutId : public PropsWidget<ParentDataWidget, LayoutIdProps> {
public:
    using PropsWidget::PropsWidget;
    bool applyParentData(RenderObject& r) const override;
};

} // namespace kit
