#pragma once

#include "kit/scroll/RenderSliverList.h"
#include "kit/scroll/RenderViewport.h"
#include "kit/widgets/Framework.h"

namespace kit {

// Shows slivers one after another, moved by a scroll position.
struct ViewportProps {
    KeyRef key{};
    AxisDirection axisDirection = AxisDirection::down;
    ScrollPosition* offset = nullptr;
    double cacheExtent = kDefaultCacheExtent;
    bool shrinkWrap = false;
    Clip clipBehavior = Clip::hardEdge;
    WidgetList slivers{};
};
class Viewport : public PropsHolder<MultiChildRenderObjectWidget, ViewportProps> {
public:
    using PropsHolder::PropsHolder;
    const WidgetList& childWidgets() const override { return props.slivers; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override;
};

// Builds the children of a lazy sliver by index.
class SliverChildDelegate {
public:
    virtual ~SliverChildDelegate() = default;
    // The child at `index`, wrapped as the delegate asks; null past the end.
    virtual WidgetRef build(BuildContext& context, int index) const = 0;
    // Null when only building tells where the children end.
    virtual std::optional<int> childCount() const = 0;
    // Where the child of this key now is, when the delegate can tell; `hint` is where it was.
    virtual std::optional<int> indexOfKey(const Key&, int /*hint*/) const { return std::nullopt; }
};
using SliverChildDelegateRef = std::shared_ptr<const SliverChildDelegate>;

struct ChildWrapping {
    bool addAutomaticKeepAlives = true;
    bool addRepaintBoundaries = true;
    WidgetRef wrap(WidgetRef child) const;
};

class SliverChildBuilderDelegate : public SliverChildDelegate {
public:
    struct Props {
        std::function<WidgetRef(BuildContext&, int)> builder{};
        std::optional<int> childCount{};
        bool addAutomaticKeepAlives = true;
        bool addRepaintBoundaries = true;
    };
    explicit SliverChildBuilderDelegate(Props p)
        : props(std::move(p)) {}
    const Props props{};
    WidgetRef build(BuildContext& context, int index) const override;
    std::optional<int> childCount() const override { return props.childCount; }
};

class SliverChildListDelegate : public SliverChildDelegate {
public:
    struct Props {
        WidgetList children{};
        bool addAutomaticKeepAlives = true;
        bool addRepaintBoundaries = true;
    };
    explicit SliverChildListDelegate(Props p)
        : props(std::move(p)) {}
    const Props props{};
    WidgetRef build(BuildContext& context, int index) const override;
    std::optional<int> childCount() const override { return int(props.children.size()); }
    std::optional<int> indexOfKey(const Key& key, int hint) const override;
};

// The base of the lazy slivers: its element builds and drops children as the render sliver asks.
class SliverMultiBoxAdaptorWidget : public RenderObjectWidget {
public:
    using RenderObjectWidget::RenderObjectWidget;
    virtual const SliverChildDelegateRef& delegate() const = 0;
    std::unique_ptr<Element> createElement() const override;
};

struct SliverListProps {
    KeyRef key{};
    SliverChildDelegateRef delegate{};
};
class SliverList : public PropsWidget<SliverMultiBoxAdaptorWidget, SliverListProps> {
public:
    using PropsWidget::PropsWidget;
    const SliverChildDelegateRef& delegate() const override { return props.delegate; }

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override;
};

struct SliverFixedExtentListProps {
    KeyRef key{};
    double itemExtent = 0;
    SliverChildDelegateRef delegate{};
};
class SliverFixedExtentList : public PropsWidget<SliverMultiBoxAdaptorWidget, SliverFixedExtentListProps> {
public:
    using PropsWidget::PropsWidget;
    const SliverChildDelegateRef& delegate() const override { return props.delegate; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override;
};

struct SliverGridProps {
    KeyRef key{};
    SliverGridDelegateRef gridDelegate{};
    SliverChildDelegateRef delegate{};
};
class SliverGrid : public PropsWidget<SliverMultiBoxAdaptorWidget, SliverGridProps> {
public:
    using PropsWidget::PropsWidget;
    const SliverChildDelegateRef& delegate() const override { return props.delegate; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override;
};

struct SliverFillViewportProps {
    KeyRef key{};
    double viewportFraction = 1;
    bool padEnds = true;
    SliverChildDelegateRef delegate{};
};
class SliverFillViewport : public PropsWidget<SliverMultiBoxAdaptorWidget, SliverFillViewportProps> {
public:
    using PropsWidget::PropsWidget;
    const SliverChildDelegateRef& delegate() const override { return props.delegate; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override;
};

struct SliverToBoxAdapterProps {
    KeyRef key{};
    WidgetRef child{};
};
class SliverToBoxAdapter : public PropsWidget<SingleChildRenderObjectWidget, SliverToBoxAdapterProps> {
public:
    using PropsWidget::PropsWidget;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override;
};

struct SliverPaddingProps {
    KeyRef key{};
    EdgeInsets padding{};
    WidgetRef sliver{};
};
class SliverPadding : public PropsHolder<SingleChildRenderObjectWidget, SliverPaddingProps> {
public:
    using PropsHolder::PropsHolder;
    const WidgetRef& childWidget() const override { return props.sliver; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override;
};

struct SliverFillRemainingProps {
    KeyRef key{};
    bool hasScrollBody = true;
    WidgetRef child{};
};
class SliverFillRemaining : public PropsWidget<SingleChildRenderObjectWidget, SliverFillRemainingProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override;
};

// Builds a persistent header at its current extent.
class SliverPersistentHeaderDelegate {
public:
    virtual ~SliverPersistentHeaderDelegate() = default;
    virtual double minExtent() const = 0;
    virtual double maxExtent() const = 0;
    virtual WidgetRef build(BuildContext& context, double shrinkOffset, bool overlapsContent) const = 0;
};
using SliverPersistentHeaderDelegateRef = std::shared_ptr<const SliverPersistentHeaderDelegate>;

struct SliverPersistentHeaderProps {
    KeyRef key{};
    SliverPersistentHeaderDelegateRef delegate{};
    bool pinned = false;
    bool floating = false;
};
class SliverPersistentHeader : public PropsWidget<RenderObjectWidget, SliverPersistentHeaderProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<Element> createElement() const override;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override;
};

// A group whose header sticks to the leading edge while its sliver passes under it.
class SliverStickyHeader : public MultiChildRenderObjectWidget {
public:
    struct Props {
        KeyRef key{};
        WidgetRef header{};
        WidgetRef sliver{};
    };
    explicit SliverStickyHeader(Props p);
    const Props props{};
    const WidgetList& childWidgets() const override { return children_; }

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override;

private:
    WidgetList children_{};
};

// Marks a child of a lazy sliver to be kept (with its state) while it is scrolled out of the cache window.
struct KeepAliveProps {
    KeyRef key{};
    bool keepAlive = false;
    WidgetRef child{};
};
class KeepAlive : public PropsWidget<ParentDataWidget, KeepAliveProps> {
public:
    using PropsWidget::PropsWidget;
    bool applyParentData(RenderObject& renderObject) const override;
};

// Keeps its subtree alive in a lazy sliver while anything below holds a handle from keep().
struct AutomaticKeepAliveProps {
    KeyRef key{};
    WidgetRef child{};
};
class AutomaticKeepAlive : public PropsWidget<StatefulWidget, AutomaticKeepAliveProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;

    class Handle {
    public:
        virtual ~Handle() = default;
    };
    // Asks the nearest AutomaticKeepAlive above `context` to keep its child until the handle goes; null where
    // there is none.
    static std::shared_ptr<Handle> keep(BuildContext& context);
};

} // namespace kit
