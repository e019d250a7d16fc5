#pragma once

#include "kit/rendering/RenderObject.h"
#include "kit/scroll/ScrollPhysics.h"

#include <optional>

namespace kit {

// What a viewport tells each sliver: how far the view is scrolled into it and how much room is left.
struct SliverConstraints {
    AxisDirection axisDirection = AxisDirection::down;
    ScrollDirection userScrollDirection = ScrollDirection::idle;
    double scrollOffset = 0;
    double precedingScrollExtent = 0;
    double overlap = 0;
    double remainingPaintExtent = 0;
    double crossAxisExtent = 0;
    AxisDirection crossAxisDirection = AxisDirection::right;
    double viewportMainAxisExtent = 0;
    double remainingCacheExtent = 0;
    double cacheOrigin = 0;

    Axis axis() const { return axisDirectionToAxis(axisDirection); }
    // Box constraints for a child: tight across, `min`..`max` along the axis.
    BoxConstraints asBoxConstraints(double minExtent = 0, double maxExtent = kInfinity) const;
    bool operator==(const SliverConstraints&) const = default;
};

// What a sliver answers: how much it scrolls, paints and takes of the viewport.
struct SliverGeometry {
    double scrollExtent = 0;
    double paintExtent = 0;
    double paintOrigin = 0;
    std::optional<double> layoutExtent{};
    double maxPaintExtent = 0;
    std::optional<double> hitTestExtent{};
    bool hasVisualOverflow = false;
    // Non-zero asks the viewport to move its offset by this much and lay out again.
    double scrollOffsetCorrection = 0;
    std::optional<double> cacheExtent{};

    double layout() const { return layoutExtent.value_or(paintExtent); }
    double hitTest() const { return hitTestExtent.value_or(paintExtent); }
    double cache() const { return cacheExtent.value_or(layout()); }
    bool visible() const { return paintExtent > 0; }
};

// Box children of slivers: where they sit along the sliver (scroll offset) and across it; `offset` is their
// paint offset in the sliver's coordinates, set at the end of layout.
class SliverParentData : public BoxParentData {
public:
    double layoutOffset = 0;
    double crossAxisOffset = 0;
    int index = 0;
    bool keepAlive = false;
    bool keptAlive = false;
};

// A piece of a scroll view laid out by scroll offsets instead of box constraints.
class RenderSliver : public RenderObject {
public:
    const SliverConstraints& constraints() const { return constraints_; }
    const SliverGeometry& geometry() const { return geometry_; }
    void layout(const SliverConstraints& constraints, bool parentUsesSize = false);

    // The painted part of [from, to) of this sliver's scroll range, and the part inside the cache window.
    static double calculatePaintOffset(const SliverConstraints& c, double from, double to);
    static double calculateCacheOffset(const SliverConstraints& c, double from, double to);

    Rect paintBounds() const override;
    void setupParentData(RenderObject* child) override;
    // `position` is in this sliver's paint coordinates.
    virtual bool hitTest(HitTestResult& result, Offset position);
    // Where a child's leading edge sits in this sliver's scroll range.
    virtual double childScrollOffset(const RenderObject* child) const;
    void applyPaintTransform(const RenderObject* child, Matrix4& transform) const override;
    void paint(PaintingContext& context, Offset offset) override;

protected:
    virtual bool hitTestChildren(HitTestResult& result, Offset position);
    // The physical paint offset of a child `mainExtent` long that starts `main` from this sliver's leading edge.
    Offset physicalOffset(double main, double cross, double mainExtent) const;
    double extentOf(const RenderBox& box) const;
    double crossExtentOf(const RenderBox& box) const;

    SliverConstraints constraints_{};
    SliverGeometry geometry_{};
    bool hasConstraints_ = false;
};

// A sliver showing one box.
class RenderSliverSingleBoxAdapter : public RenderSliver {
public:
    ~RenderSliverSingleBoxAdapter() override;
    RenderBox* child() const { return child_; }
    void setChild(RenderBox* child);
    void visitChildren(RenderObjectVisitor visitor) const override;
    void insertRenderChild(RenderObject* child, int slot) override;
    void removeRenderChild(RenderObject* child, int slot) override;
    void setRenderChildren(const std::vector<RenderObject*>& children) override;
    double childScrollOffset(const RenderObject* child) const override;

protected:
    // Places the child `mainPosition` from the leading edge of the painted part.
    void placeChild(double mainPosition);
    RenderBox* child_ = nullptr;
};

class RenderSliverToBoxAdapter : public RenderSliverSingleBoxAdapter {
public:
    void performLayout() override;
};

// Fills what is left of the viewport after the slivers before it, or more when its child is longer.
class RenderSliverFillRemaining : public RenderSliverSingleBoxAdapter {
public:
    bool hasScrollBody = false;
    void performLayout() override;
};

// A sliver holding one sliver child (padding and the like).
class RenderSliverWithSliverChild : public RenderSliver {
public:
    ~RenderSliverWithSliverChild() override;
    RenderSliver* child() const { return child_; }
    void setChild(RenderSliver* child);
    void visitChildren(RenderObjectVisitor visitor) const override;
    void insertRenderChild(RenderObject* child, int slot) override;
    void removeRenderChild(RenderObject* child, int slot) override;
    void setRenderChildren(const std::vector<RenderObject*>& children) override;

protected:
    RenderSliver* child_ = nullptr;
};

class RenderSliverPadding : public RenderSliverWithSliverChild {
public:
    EdgeInsets padding{};
    void performLayout() override;
    double childScrollOffset(const RenderObject* child) const override;

private:
    double before() const;
    double after() const;
};

// A header whose extent shrinks from max to min as it scrolls; pinned stays at the leading edge, floating comes
// back as soon as the user scrolls towards the start. `buildChild` (given the shrink offset and whether content
// lies under it) lets the widget layer rebuild the child during layout.
class RenderSliverPersistentHeader : public RenderSliverSingleBoxAdapter {
public:
    double minExtent = 0;
    double maxExtent = 0;
    bool pinned = false;
    bool floating = false;
    std::function<void(double shrinkOffset, bool overlapsContent)> buildChild{};
    void performLayout() override;
    double shrinkOffset() const { return shrinkOffset_; }

private:
    void layoutChild(double shrinkOffset, bool overlapsContent);
    double shrinkOffset_ = 0;
    std::optional<double> lastScrollOffset_{};
    double effectiveScrollOffset_ = 0;
};

// A group: a header box over a sliver of content. The header stays at the leading edge while the content passes
// under it and is pushed away by the group's end.
class RenderSliverStickyHeader : public RenderSliver {
public:
    ~RenderSliverStickyHeader() override;
    RenderBox* header() const { return header_; }
    RenderSliver* content() const { return content_; }
    void visitChildren(RenderObjectVisitor visitor) const override;
    // Slot 0 is the header, slot 1 the content.
    void insertRenderChild(RenderObject* child, int slot) override;
    void removeRenderChild(RenderObject* child, int slot) override;
    void setRenderChildren(const std::vector<RenderObject*>& children) override;
    void performLayout() override;
    double childScrollOffset(const RenderObject* child) const override;
    void paint(PaintingContext& context, Offset offset) override;

protected:
    bool hitTestChildren(HitTestResult& result, Offset position) override;

private:
    RenderBox* header_ = nullptr;
    RenderSliver* content_ = nullptr;
    double headerExtent_ = 0;
};

} // namespace kit
