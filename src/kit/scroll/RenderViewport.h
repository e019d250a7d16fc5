#pragma once

#include "kit/scroll/RenderSliver.h"
#include "kit/scroll/ScrollPosition.h"

namespace kit {

// How far before and after the visible area lazy children are laid out in advance.
inline constexpr double kDefaultCacheExtent = 250.0;

// Where a viewport would have to scroll to show a rectangle at an alignment (0: leading edge, 1: trailing).
struct RevealedOffset {
    double offset = 0;
    Rect rect{};
};

// What revealing needs of either viewport.
class RenderAbstractViewport {
public:
    virtual ~RenderAbstractViewport() = default;
    // The offset at which `target` (or `rect` in its coordinates) sits at `alignment` of this viewport.
    virtual RevealedOffset getOffsetToReveal(const RenderObject& target, double alignment,
                                             std::optional<Rect> rect = {}) const = 0;
    virtual double mainAxisExtent() const = 0;
    virtual AxisDirection axisDirection() const = 0;
};

// A box showing its sliver children one after another along an axis, moved by a scroll position. With
// `shrinkWrap` it is only as long as its content (within its constraints).
class RenderViewport : public RenderBox, public RenderAbstractViewport {
public:
    ~RenderViewport() override;

    AxisDirection axisDirection() const override { return axisDirection_; }
    void setAxisDirection(AxisDirection d);
    void setOffset(ScrollPosition* offset);
    ScrollPosition* offset() const { return offset_; }
    void setCacheExtent(double extent);
    void setShrinkWrap(bool shrinkWrap);
    void setClipBehavior(Clip clip);
    Axis axis() const { return axisDirectionToAxis(axisDirection_); }

    const std::vector<RenderSliver*>& slivers() const { return slivers_; }
    void setupParentData(RenderObject* child) override;
    void visitChildren(RenderObjectVisitor visitor) const override;
    void insertRenderChild(RenderObject* child, int slot) override;
    void removeRenderChild(RenderObject* child, int slot) override;
    void setRenderChildren(const std::vector<RenderObject*>& children) override;

    void performLayout() override;
    void paint(PaintingContext& context, Offset offset) override;
    void applyPaintTransform(const RenderObject* child, Matrix4& transform) const override;
    RevealedOffset getOffsetToReveal(const RenderObject& target, double alignment,
                                     std::optional<Rect> rect = {}) const override;
    // The scroll offset of `sliver`'s leading edge.
    double scrollOffsetOf(const RenderSliver* sliver) const;
    double mainAxisExtent() const override { return axis() == Axis::vertical ? size_.height : size_.width; }

protected:
    bool hitTestChildren(HitTestResult& result, Offset position) override;
    bool hitTestSelf(Offset) override { return true; }
    Size computeDryLayout(const BoxConstraints& constraints) override;

private:
    // Lays the slivers out from the current offset; non-zero asks for a correction of the offset.
    double layoutSlivers(double mainExtent, double crossExtent, double& scrollExtent, double& paintedExtent);
    Offset paintOffsetFor(const RenderSliver* sliver, double layoutOffset, double mainExtent) const;

    AxisDirection axisDirection_ = AxisDirection::down;
    ScrollPosition* offset_ = nullptr;
    int listener_ = 0;
    double cacheExtent_ = kDefaultCacheExtent;
    bool shrinkWrap_ = false;
    Clip clip_ = Clip::hardEdge;
    bool overflows_ = false;
    std::vector<RenderSliver*> slivers_{};
};

// One box child that scrolls inside this box along an axis.
class RenderSingleChildViewport : public RenderBoxWithChild, public RenderAbstractViewport {
public:
    ~RenderSingleChildViewport() override;
    AxisDirection axisDirection() const override { return axisDirection_; }
    void setAxisDirection(AxisDirection d);
    void setOffset(ScrollPosition* offset);
    ScrollPosition* offset() const { return offset_; }
    void setClipBehavior(Clip clip);
    Axis axis() const { return axisDirectionToAxis(axisDirection_); }

    void performLayout() override;
    void paint(PaintingContext& context, Offset offset) override;
    void applyPaintTransform(const RenderObject* child, Matrix4& transform) const override;
    RevealedOffset getOffsetToReveal(const RenderObject& target, double alignment,
                                     std::optional<Rect> rect = {}) const override;
    double mainAxisExtent() const override { return axis() == Axis::vertical ? size_.height : size_.width; }

protected:
    bool hitTestChildren(HitTestResult& result, Offset position) override;
    double computeMinIntrinsicWidth(double height) override;
    double computeMaxIntrinsicWidth(double height) override;
    double computeMinIntrinsicHeight(double width) override;
    double computeMaxIntrinsicHeight(double width) override;
    Size computeDryLayout(const BoxConstraints& constraints) override;

private:
    Offset paintOffset() const;
    AxisDirection axisDirection_ = AxisDirection::down;
    ScrollPosition* offset_ = nullptr;
    int listener_ = 0;
    Clip clip_ = Clip::hardEdge;
};

} // namespace kit
