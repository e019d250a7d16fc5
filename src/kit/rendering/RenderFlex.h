/*
 * Declares the row and column layout box, its settings and the flex data kept on its children.
 * Settings arrive as one Config value that setConfig compares with the current one, while flex and
 * fit are plain fields read during layout. Layout leaves overflow_ behind for painting to use.
 */
#pragma once

#include "kit/rendering/RenderObject.h"

namespace kit {

enum class MainAxisAlignment { start, end, center, spaceBetween, spaceAround, spaceEvenly };
enum class MainAxisSize { min, max };
enum class CrossAxisAlignment { start, end, center, stretch, baseline };
enum class FlexFit { tight, loose };

class FlexParentData : public BoxParentData {
public:
    FlexParentData* asFlexParentData() override { return this; }
    // 0 or less means inflexible. Assigning it marks nothing dirty, so the parent needs a layout
    // afterwards.
    int flex = 0;
    // Matters only when flex is above 0 and the main axis is bounded.
    FlexFit fit = FlexFit::tight;
};

// Whether `axis` runs from the top-left corner under these directions.
bool startIsTopLeft(Axis axis, TextDirection text, VerticalDirection vertical);

class RenderFlex : public RenderBoxWithChildren {
public:
    bool paintsOffThread() const override;
    bool paintsInsideBox() const override;
    // setConfig lists these fields by position, so their order and number must match there.
    struct Config {
        Axis direction = Axis::horizontal;
        MainAxisAlignment mainAxisAlignment = MainAxisAlignment::start;
        MainAxisSize mainAxisSize = MainAxisSize::max;
        CrossAxisAlignment crossAxisAlignment = CrossAxisAlignment::center;
        TextDirection textDirection = TextDirection::ltr;
        VerticalDirection verticalDirection = VerticalDirection::down;
        TextBaseline textBaseline = TextBaseline::alphabetic;
        Clip clipBehavior = Clip::none;
        bool operator==(const Config&) const = default;
    };
    void setConfig(const Config& c);
    const Config& config() const { return config_; }
    // How far the children overflowed the main axis at the last layout.
    double overflow() const { return overflow_; }

    void setupParentData(RenderObject* child) override;
    void performLayout() override;
    void paint(PaintingContext& context, Offset offset) override;

protected:
    double computeMinIntrinsicWidth(double height) override;
    double computeMaxIntrinsicWidth(double height) override;
    double computeMinIntrinsicHeight(double width) override;
    double computeMaxIntrinsicHeight(double width) override;
    std::optional<double> computeDistanceToActualBaseline(TextBaseline baseline) override;
    Size computeDryLayout(const BoxConstraints& constraints) override;
    bool hitTestChildren(HitTestResult& result, Offset position) override;

private:
    struct Sizes {
        // main and cross are already constrained. allocated is the unconstrained sum of the
        // children along the main axis, and exceeds main when they overflow.
        double main = 0, cross = 0, allocated = 0;
    };
    // Lays the children out (or only measures them when `dry`), returning the sizes the positions need.
    Sizes computeSizes(const BoxConstraints& c, bool dry, std::vector<Size>* childSizes);
    // childSize asks a child for its extent along sizing, given the extent on the other axis.
    double intrinsic(Axis sizing, double extent, const std::function<double(RenderBox*, double)>& childSize);
    Config config_{};
    // Set by performLayout and 0 when the children fit; paint clips only when it is above 0.
    double overflow_ = 0;
};

} // namespace kit
