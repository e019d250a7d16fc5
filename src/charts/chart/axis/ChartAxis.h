#pragma once
// The numeric and category axes: their settings, fixed at construction, and the working state of one layout.

#include "charts/chart/utils/Geometry.h"
#include "charts/chart/utils/TextIndex.h"
#include "charts/common/ChartEnums.h"
#include "kit/text/TextStyle.h"

#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace charts {

class CartesianSeriesRenderer;
class KuCartesianChart;
struct CartesianChartPoint;

struct AxisTitle {
    std::optional<QString> text{};
    kit::TextStyle textStyle = defaultStyle();
    static kit::TextStyle defaultStyle();
};

struct AxisLine {
    double width = 1;
};
struct MajorTickLines {
    double size = 5;
    double width = 1;
};
struct MinorTickLines {
    double size = 3;
    double width = 0.7;
};
struct MajorGridLines {
    double width = 0.7;
};
struct MinorGridLines {
    double width = 0.5;
};

struct AxisLabel {
    kit::TextStyle labelStyle{};
    kit::Size labelSize{};
    QString text{};
    Num value{};
    std::optional<std::vector<QString>> wrappedLines{};
    int rowIndex = 1;
    bool needsRender = true;
};

class ChartAxis {
public:
    virtual ~ChartAxis() = default;

    // Settings.
    bool isVisible = true;
    AxisLine axisLine{};
    MajorTickLines majorTickLines{};
    MinorTickLines minorTickLines{};
    MajorGridLines majorGridLines{};
    MinorGridLines minorGridLines{};
    kit::TextStyle labelStyle = defaultLabelStyle();
    std::shared_ptr<const AxisTitle> title{};
    AxisLabelIntersectAction labelIntersectAction = AxisLabelIntersectAction::hide;
    bool isInversed = false;
    EdgeLabelPlacement edgeLabelPlacement = EdgeLabelPlacement::none;
    std::optional<double> crossesAt{};
    bool placeLabelsNearAxisLine = true;

    // Working state of the current layout.
    std::vector<AxisLabel> visibleLabels{};
    kit::Size maximumLabelSize{};
    std::optional<AxisOrientation> orientation{};
    std::optional<VisibleRange> visibleRange{};
    std::optional<VisibleRange> actualRange{};
    std::vector<CartesianSeriesRenderer*> seriesRenderers{};
    kit::Rect bounds{};
    std::optional<bool> ticksInside{};
    double totalSize = 0;
    std::optional<QString> name{};
    int labelAngle = 0;
    double zoomFactor = 1.0;
    double zoomPosition = 0.0;
    bool labelsCollide = false;
    std::optional<Num> seriesMinimum{};
    std::optional<Num> seriesMaximum{};
    // Crossing and label placement of the axes layout.
    ChartAxis* crossAxis = nullptr;
    std::optional<Num> crossValue{};
    std::optional<VisibleRange> crossRange{};
    std::optional<double> labelOffset{};
    // Where the axis line, drawn horizontally, last started and ended.
    std::optional<kit::Offset> axisLineStart{}, axisLineEnd{};
    const KuCartesianChart* chart = nullptr;

    static kit::TextStyle defaultLabelStyle();
    virtual bool isCategory() const { return false; }

    // Range, interval and labels of one layout; `purpose` "AxisCross" leaves the labels out.
    void calculateRangeAndInterval(const KuCartesianChart& chart, const std::optional<QString>& purpose = {});
    // Gives a point of a series bound to this x axis its plotted values and widens the series extremes.
    virtual void findAxisMinMax(CartesianSeriesRenderer& renderer, CartesianChartPoint& point, int index, int count,
                                bool updateY, bool updateX) = 0;
    // The extremes of the visible series bound to this axis, by its role and orientation.
    void calculateRange();
    // The intervals an axis of this orientation wants for a size: about 3 per 100 pixels, fewer horizontally.
    Num desiredIntervalCount(kit::Size size) const;
    Num calculateNumericNiceInterval(Num delta, kit::Size size) const;
    virtual Num calculateInterval() = 0;
    virtual void generateVisibleLabels() = 0;
    void calculateVisibleRange();
    // Sets labelsCollide and the size to reserve for the labels.
    void calculateMaximumLabelSize();
    std::vector<QString> textWrap(const QString& text, double width) const;
    QString textTrim(const QString& text, double width, const kit::TextStyle& style) const;
    // The value axis pads its range to nice ends; the category axis does not.
    ChartRangePadding calculateRangePadding() const;

protected:
    virtual void startRange(const KuCartesianChart& chart) = 0;
    // False when there is nothing to range: the axis keeps what it had.
    virtual bool calculateActualRange() = 0;
    virtual void applyRangePadding() = 0;
    void applyPadding(Num minimum, Num maximum, Num interval);
    void findNormalRange(Num minimum, Num maximum, Num interval);
    virtual void updateActualRange(Num start, Num end, Num interval);
    void calculateZoomRange();
    virtual kit::Size intervalSize() const = 0;
    void findMinMax(std::optional<Num> minimum, std::optional<Num> maximum);
    // The settings that both axis kinds take from their creator.
    void takeSettings(std::optional<double> crossesAt, EdgeLabelPlacement edgeLabelPlacement, bool isInversed,
                      bool placeLabelsNearAxisLine, std::shared_ptr<const AxisTitle> title);
    // Widens the renderer's four extremes by one point.
    static void widenExtremes(CartesianSeriesRenderer& renderer, const CartesianChartPoint& point, int index,
                              int count);
};

struct NumericAxisProps {
    AxisLine axisLine{};
    std::optional<double> crossesAt{};
    EdgeLabelPlacement edgeLabelPlacement = EdgeLabelPlacement::none;
    bool isInversed = false;
    QString labelFormat{};
    MajorTickLines majorTickLines{};
    std::optional<double> maximum{};
    std::optional<double> minimum{};
    bool placeLabelsNearAxisLine = true;
    std::shared_ptr<const AxisTitle> title = std::make_shared<const AxisTitle>();
};

class NumericAxis : public ChartAxis {
public:
    using Props = NumericAxisProps;
    explicit NumericAxis(Props p = {});

    QString labelFormat{};
    std::optional<double> minimum{};
    std::optional<double> maximum{};
    kit::Size availableSize{};

    void findAxisMinMax(CartesianSeriesRenderer& renderer, CartesianChartPoint& point, int index, int count,
                        bool updateY, bool updateX) override;
    Num calculateInterval() override;
    void generateVisibleLabels() override;
    bool needCalculateYrange() const;
    VisibleRange calculateYRangeOnZoomX(const VisibleRange& range);

protected:
    void startRange(const KuCartesianChart& chart) override;
    bool calculateActualRange() override;
    void applyRangePadding() override;
    void updateActualRange(Num start, Num end, Num interval) override;
    kit::Size intervalSize() const override { return availableSize; }
};

struct CategoryAxisProps {
    std::optional<double> crossesAt{};
    EdgeLabelPlacement edgeLabelPlacement = EdgeLabelPlacement::none;
    bool isInversed = false;
    AxisLabelIntersectAction labelIntersectAction = AxisLabelIntersectAction::hide;
    MajorGridLines majorGridLines{};
    bool placeLabelsNearAxisLine = true;
    std::shared_ptr<const AxisTitle> title = std::make_shared<const AxisTitle>();
};

class CategoryAxis : public ChartAxis {
public:
    using Props = CategoryAxisProps;
    explicit CategoryAxis(Props p = {});

    static constexpr LabelPlacement labelPlacement = LabelPlacement::betweenTicks;
    // The distinct category texts in order of first appearance; a point's x value is its text's index here.
    const std::vector<QString>& labels() const { return labels_; }
    void clearLabels();
    // For a legend toggle, with the series to gather from in order: how many of the first of them gathered the
    // texts as they stand, no text padded and the series gathered after them adding none, so that the texts are
    // those the first ones alone give; the texts are then kept for those. 0, the texts cleared, where none.
    size_t keepTextsOf(const std::vector<const CartesianSeriesRenderer*>& series);
    kit::Rect rect{};

    void findAxisMinMax(CartesianSeriesRenderer& renderer, CartesianChartPoint& point, int index, int count,
                        bool updateY, bool updateX) override;
    bool isCategory() const override { return true; }
    Num calculateInterval() override;
    void generateVisibleLabels() override;

protected:
    void startRange(const KuCartesianChart& chart) override;
    bool calculateActualRange() override;
    void applyRangePadding() override;
    kit::Size intervalSize() const override { return rect.size(); }

private:
    std::vector<QString> labels_{};
    // Each text's first position, so that large series find their category at once.
    TextIndex labelIndex_{};
    // Where labels for values past the last point begin: those may repeat a text, so the places before it only
    // are each text's first.
    size_t firstPadded_ = std::numeric_limits<size_t>::max();
    // The series whose texts were gathered, in order, each with the number of texts after its pass.
    std::vector<std::pair<const CartesianSeriesRenderer*, size_t>> passes_{};
};

using AxisRef = std::shared_ptr<ChartAxis>;

// The number text of tooltips and trackball labels: rounded to `decimals` places, a whole double without its
// fraction, then put into the axis' label format.
QString getLabelValue(Num value, const ChartAxis* axis, int decimals = 3);

// v modulo i, from 0 up to i; and the remainder with the dividend's sign.
Num numMod(Num v, Num i);
Num numRem(Num v, Num i);

} // namespace charts
