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

class CustomScrollView : public StatelessWidget {
public:
    struct Props {
        KeyRef key{};
        ScrollViewProps scroll{};
        WidgetList slivers{};
    };
    explicit CustomScrollView(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef build(BuildContext& context) const override;
};

// A scrolling list: the given children, or `itemBuilder` for `itemCount` items (lazily, all unbuilt until they
// come near the view), with `separatorBuilder` between them; `itemExtent` gives every item that extent.
class ListView : public StatelessWidget {
public:
    struct Props {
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
    explicit ListView(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef build(BuildContext& context) const override;
    // The sliver of the items, without padding.
    WidgetRef buildSliver() const;
};

// A scrolling grid: `crossAxisCount` tiles across, or tiles no wider than `maxCrossAxisExtent`, or the given
// `gridDelegate`.
class GridView : public StatelessWidget {
public:
    struct Props {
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
    explicit GridView(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef build(BuildContext& context) const override;
};

// One child that scrolls when it is longer than the room given; nest two for scrolling along both axes.
class SingleChildScrollView : public StatelessWidget {
public:
    struct Props {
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
    explicit SingleChildScrollView(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef build(BuildContext& context) const override;
};

class SingleChildViewport : public SingleChildRenderObjectWidget {
public:
    struct Props {
        KeyRef key{};
        AxisDirection axisDirection = AxisDirection::down;
        ScrollPosition* offset = nullptr;
        Clip clipBehavior = Clip::hardEdge;
        WidgetRef child{};
    };
    explicit SingleChildViewport(Props p)
        : SingleChildRenderObjectWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override;
};

} // namespace kit
