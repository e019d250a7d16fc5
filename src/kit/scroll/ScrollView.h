#pragma once

#include "kit/scroll/Scrollable.h"
#include "kit/scroll/Slivers.h"

namespace kit {

// What every scroll view takes.
struct ScrollViewProps {
    Axis scrollDirection = Axis::vertical;
    bool reverse = false;
    std::shared_ptr<ScrollController> controller{};
    std::optional<bool> primary{};
    ScrollPhysicsRef physics{};
    bool shrinkWrap = false;
    std::optional<double> cacheExtent{};
    Clip clipBehavior = Clip::hardEdge;
    DragStartBehavior dragStartBehavior = DragStartBehavior::start;
};

// Builds children with `builder` (for `count` of them, or until it gives none), else takes `children`.
SliverChildDelegateRef childDelegate(std::function<WidgetRef(BuildContext&, int)> builder, std::optional<int> count,
                                     const WidgetList& children, ChildWrapping wrapping = {});

// A Scrollable over a Viewport of the given slivers.
WidgetRef buildScrollView(BuildContext& context, const ScrollViewProps& props, WidgetList slivers);

struct CustomScrollViewProps {
    KeyRef key{};
    ScrollViewProps scroll{};
    WidgetList slivers{};
};
class CustomScrollView : public PropsWidget<StatelessWidget, CustomScrollViewProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

// A scrolling list: the given children, or `itemBuilder` for `itemCount` items (lazily, all unbuilt until they
// come near the view), with `separatorBuilder` between them; `itemExtent` gives every item that extent.
struct ListViewProps {
    KeyRef key{};
    ScrollViewProps scroll{};
    std::optional<EdgeInsets> padding{};
    std::optional<double> itemExtent{};
    bool addAutomaticKeepAlives = true;
    bool addRepaintBoundaries = true;
    bool addSemanticIndexes = true;
    std::optional<int> semanticChildCount{};
    std::optional<int> itemCount{};
    std::function<WidgetRef(BuildContext&, int)> itemBuilder{};
    std::function<WidgetRef(BuildContext&, int)> separatorBuilder{};
    WidgetList children{};
};
class ListView : public PropsWidget<StatelessWidget, ListViewProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
    // The sliver of the items, without padding.
    WidgetRef buildSliver() const;
};

// A scrolling grid: `crossAxisCount` tiles across, or tiles no wider than `maxCrossAxisExtent`, or the given
// `gridDelegate`.
struct GridViewProps {
    KeyRef key{};
    ScrollViewProps scroll{};
    std::optional<EdgeInsets> padding{};
    SliverGridDelegateRef gridDelegate{};
    std::optional<int> crossAxisCount{};
    std::optional<double> maxCrossAxisExtent{};
    double mainAxisSpacing = 0;
    double crossAxisSpacing = 0;
    double childAspectRatio = 1;
    std::optional<double> mainAxisExtent{};
    bool addAutomaticKeepAlives = true;
    bool addRepaintBoundaries = true;
    std::optional<int> itemCount{};
    std::function<WidgetRef(BuildContext&, int)> itemBuilder{};
    WidgetList children{};
};
class GridView : public PropsWidget<StatelessWidget, GridViewProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

// One child that scrolls when it is longer than the room given; nest two for scrolling along both axes.
struct SingleChildScrollViewProps {
    KeyRef key{};
    Axis scrollDirection = Axis::vertical;
    bool reverse = false;
    std::optional<EdgeInsets> padding{};
    std::optional<bool> primary{};
    ScrollPhysicsRef physics{};
    std::shared_ptr<ScrollController> controller{};
    Clip clipBehavior = Clip::hardEdge;
    WidgetRef child{};
};
class SingleChildScrollView : public PropsWidget<StatelessWidget, SingleChildScrollViewProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

struct SingleChildViewportProps {
    KeyRef key{};
    AxisDirection axisDirection = AxisDirection::down;
    ScrollPosition* offset = nullptr;
    Clip clipBehavior = Clip::hardEdge;
    WidgetRef child{};
};
class SingleChildViewport : public PropsWidget<SingleChildRenderObjectWidget, SingleChildViewportProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override;
};

} // namespace kit
