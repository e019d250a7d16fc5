#pragma once

#include "kit/rendering/RenderObject.h"

namespace kit {

enum class StackFit { loose, expand, passthrough };

class StackParentData : public BoxParentData {
public:
    StackParentData* asStackParentData() override { return this; }
    std::optional<double> top{}, right{}, bottom{}, left{}, width{}, height{};
    bool isPositioned() const { return top || right || bottom || left || width || height; }
};

// Children on top of each other: unpositioned ones aligned, positioned ones pinned to the edges.
class RenderStack : public RenderBoxWithChildren {
public:
    bool paintsOffThread() const override;
    void setConfig(Alignment alignment, StackFit fit, Clip clip);
    void setupParentData(RenderObject* child) override;
    void performLayout() override;
    void paint(PaintingContext& context, Offset offset) override;
    // Whether a child reaches outside the stack.
    bool hasVisualOverflow() const { return overflow_; }

protected:
    Size computeDryLayout(const BoxConstraints& constraints) override;
    double computeMinIntrinsicWidth(double height) override;
    double computeMaxIntrinsicWidth(double height) override;
    double computeMinIntrinsicHeight(double width) override;
    double computeMaxIntrinsicHeight(double width) override;
    std::optional<double> computeDistanceToActualBaseline(TextBaseline baseline) override;
    bool hitTestChildren(HitTestResult& result, Offset position) override;
    virtual void paintStack(PaintingContext& context, Offset offset);

    Alignment alignment_ = Alignment::topLeft();
    StackFit fit_ = StackFit::loose;
    Clip clip_ = Clip::hardEdge;
    bool overflow_ = false;

private:
    Size sizeFor(const BoxConstraints& c, bool dry);
    double maxOfUnpositioned(const std::function<double(RenderBox*)>& f) const;
};

// A stack that shows only the child at `index` (all are laid out; the size fits the largest).
class RenderIndexedStack : public RenderStack {
public:
    void setIndex(std::optional<int> index);

protected:
    bool hitTestChildren(HitTestResult& result, Offset position) override;
    void paintStack(PaintingContext& context, Offset offset) override;

private:
    RenderBox* shown() const;
    std::optional<int> index_ = 0;
};

} // namespace kit
