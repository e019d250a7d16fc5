#pragma once

#include "kit/scroll/RenderSliver.h"

#include <map>

namespace kit {

// Builds and drops the children of a lazy sliver on demand, during its layout.
class SliverChildManager {
public:
    virtual ~SliverChildManager() = default;
    // Builds the child at `index` (the sliver receives it through insertRenderChild); false past the end.
    virtual bool createChild(int index) = 0;
    virtual void removeChild(RenderBox* child) = 0;
    // Null while the number of children is unknown.
    virtual std::optional<int> childCount() const = 0;
};

// A sliver of many boxes built lazily by index: only those inside the cache window are kept (and those kept
// alive, which wait unpainted).
class RenderSliverMultiBoxAdaptor : public RenderSliver {
public:
    ~RenderSliverMultiBoxAdaptor() override;
    void setChildManager(SliverChildManager* manager) { manager_ = manager; }
    // The laid-out children, by index.
    const std::vector<RenderBox*>& children() const { return children_; }
    size_t keptAliveCount() const { return keptAlive_.size(); }
    int indexOf(const RenderBox* child) const;
    RenderBox* childAt(int index) const;
    // Gives laid-out children new indices among the ones they hold between them; each index keeps its layout
    // offset until the next layout.
    void reindexChildren(const std::vector<std::pair<RenderBox*, int>>& moves);

    void visitChildren(RenderObjectVisitor visitor) const override;
    // `slot` is the child's index.
    void insertRenderChild(RenderObject* child, int slot) override;
    void removeRenderChild(RenderObject* child, int slot) override;
    void setRenderChildren(const std::vector<RenderObject*>& children) override;
    void paint(PaintingContext& context, Offset offset) override;

protected:
    bool hitTestChildren(HitTestResult& result, Offset position) override;
    // Makes the child at `index` present (from the kept-alive ones or by building it); null past the end.
    RenderBox* obtainChild(int index);
    // Drops a child, or keeps it alive unpainted when it asks to be kept.
    void releaseChild(RenderBox* child);
    // Places every child at its layout offset, relative to the visible part.
    void placeChildren();
    std::optional<int> knownCount() const { return manager_ ? manager_->childCount() : std::optional<int>(0); }

    SliverChildManager* manager_ = nullptr;
    std::vector<RenderBox*> children_{};
    std::map<int, RenderBox*> keptAlive_{};
};

// Children of any extent, one after another.
class RenderSliverList : public RenderSliverMultiBoxAdaptor {
public:
    void performLayout() override;

private:
    double endOf(const RenderBox* b) const;
    bool layoutKept(const BoxConstraints& childConstraints);
    void buildBackwards(const BoxConstraints& childConstraints, double scrollOffset, double targetEnd);
    bool correctsLeadingOffsets();
    bool buildForwards(const BoxConstraints& childConstraints, double scrollOffset, double targetEnd);
    double estimatedExtent(double endOffset) const;
};

// Where each tile of a grid goes, for one sliver layout.
struct SliverGridGeometry {
    int crossAxisCount = 1;
    double mainAxisStride = 0;
    double crossAxisStride = 0;
    double childMainAxisExtent = 0;
    double childCrossAxisExtent = 0;
    bool reverseCrossAxis = false;
};

class SliverGridDelegate {
public:
    virtual ~SliverGridDelegate() = default;
    virtual SliverGridGeometry layout(const SliverConstraints& constraints) const = 0;
};
using SliverGridDelegateRef = std::shared_ptr<const SliverGridDelegate>;

// A fixed number of tiles across.
class SliverGridDelegateWithFixedCrossAxisCount : public SliverGridDelegate {
public:
    struct Props {
        int crossAxisCount = 1;
        double mainAxisSpacing = 0;
        double crossAxisSpacing = 0;
        double childAspectRatio = 1;
        std::optional<double> mainAxisExtent{};
    };
    explicit SliverGridDelegateWithFixedCrossAxisCount(Props p)
        : props(p) {}
    const Props props{};
    SliverGridGeometry layout(const SliverConstraints& constraints) const override;
};

// As many tiles across as fit without any being wider than `maxCrossAxisExtent`.
class SliverGridDelegateWithMaxCrossAxisExtent : public SliverGridDelegate {
public:
    struct Props {
        double maxCrossAxisExtent = 100;
        double mainAxisSpacing = 0;
        double crossAxisSpacing = 0;
        double childAspectRatio = 1;
        std::optional<double> mainAxisExtent{};
    };
    explicit SliverGridDelegateWithMaxCrossAxisExtent(Props p)
        : props(p) {}
    const Props props{};
    SliverGridGeometry layout(const SliverConstraints& constraints) const override;
};

// Tiles in rows of equal stride, so the visible range is found by arithmetic; a fixed-extent list is a grid of
// one column.
class RenderSliverGrid : public RenderSliverMultiBoxAdaptor {
public:
    SliverGridDelegateRef gridDelegate{};
    void performLayout() override;

protected:
    virtual SliverGridGeometry gridGeometry() const;
    // Empty space before the first row and after the last.
    virtual double mainAxisPadding() const { return 0; }
};

class RenderSliverFixedExtentList : public RenderSliverGrid {
public:
    double itemExtent = 0;

protected:
    SliverGridGeometry gridGeometry() const override;
};

// Children that each fill `viewportFraction` of the viewport (pages).
// With pages narrower than the viewport and `padEnds`, the ends get half the leftover space each, so the first and
// the last page can sit in the middle like the others.
class RenderSliverFillViewport : public RenderSliverGrid {
public:
    double viewportFraction = 1;
    bool padEnds = true;

protected:
    SliverGridGeometry gridGeometry() const override;
    double mainAxisPadding() const override;
};

} // namespace kit
