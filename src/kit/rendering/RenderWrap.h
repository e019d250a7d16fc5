/*
 * Declares a render box that breaks its children into runs, with its settings gathered in one
 * Config that setConfig takes whole. Layout, dry layout, the four intrinsic sizes, painting and
 * hit testing are each overridden. computeRuns returns the runs and hands back the child sizes and
 * the overall extent through its two reference parameters.
 */
#pragma once

#include "kit/rendering/RenderFlex.h"

namespace kit {

enum class WrapAlignment { start, end, center, spaceBetween, spaceAround, spaceEvenly };
enum class WrapCrossAlignment { start, end, center };

// Children in runs along the main axis; a child that does not fit starts the next run.
class RenderWrap : public RenderBoxWithChildren {
public:
    bool paintsOffThread() const override;
    struct Config {
        Axis direction = Axis::horizontal;
        WrapAlignment alignment = WrapAlignment::start;
        double spacing = 0;
        WrapAlignment runAlignment = WrapAlignment::start;
        double runSpacing = 0;
        WrapCrossAlignment crossAxisAlignment = WrapCrossAlignment::start;
        TextDirection textDirection = TextDirection::ltr;
        VerticalDirection verticalDirection = VerticalDirection::down;
        Clip clipBehavior = Clip::none;
        // Compares every field, so a setting added to Config takes part without further code. The
        // doubles compare exactly: a spacing of 8 and one of 8.0001 make two configs unequal.
        bool operator==(const Config&) const = default;
    };
    void setConfig(const Config& c);
    void performLayout() override;
    void paint(PaintingContext& context, Offset offset) override;

protected:
    Size computeDryLayout(const BoxConstraints& constraints) override;
    double computeMinIntrinsicWidth(double height) override;
    double computeMaxIntrinsicWidth(double height) override;
    double computeMinIntrinsicHeight(double width) override;
    double computeMaxIntrinsicHeight(double width) override;
    bool hitTestChildren(HitTestResult& result, Offset position) override;

private:
    struct Run {
        double main = 0, cross = 0;
        size_t first = 0, count = 0;
    };
    std::vector<Run> computeRuns(const BoxConstraints& c, bool dry, std::vector<Size>& sizes, Size& extent);
    Config config_;
    bool overflow_ = false;
};

} // namespace kit
