#pragma once
// A small chart-drawing kit: stacked column charts, line charts and radar charts painted from plain data, with
// axis titles, grid lines, a tooltip of styled spans and touch callbacks that tell hover, exit and presses apart.
#include "kit/painting/Geometry.h"
#include "kit/text/TextSpan.h"
#include "kit/text/TextStyle.h"
#include "kit/widgets/Framework.h"

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace kit::chartkit {

struct LineStyle {
    Color color{};
    double width = 1;
};

// One axis label: its text, and with a box width a one-line text that shrinks down to `minFontSize` to fit it.
struct SideLabel {
    QString text{};
    TextStyle style{};
    double boxWidth = 0;
    double minFontSize = 0;
};

struct SideTitles {
    bool show = false;
    double reservedSize = 22;
    // Labels stand at the multiples of the interval inside the axis range; the kit picks one for none or <= 0.
    std::optional<double> interval{};
    // The distance between the label and the plot.
    double margin = 0;
    std::function<SideLabel(double value)> label{};
};

struct TitlesData {
    SideTitles left{}, top{}, right{}, bottom{};
};

struct GridData {
    bool show = false;
    std::function<LineStyle(double value)> horizontalLine{};
    std::function<LineStyle(double value)> verticalLine{};
};

struct BorderData {
    bool show = false;
    LineStyle side{};
};

enum class TouchKind { down, move, up, hover, exit };

struct TooltipBox {
    Color background = Color(0xFF607D8B);
    double radius = 4;
    EdgeInsets padding = EdgeInsets::symmetric(16, 8);
    // Between the box and what it points at.
    double margin = 16;
    double maxWidth = 120;
    bool fitInsideHorizontally = true;
};

struct TooltipItem {
    TextSpan span{};
};

// How a chart moves from the values it shows to new ones; no duration shows them at once.
struct SwapAnimation {
    std::chrono::milliseconds duration{0};
    // Linear when none.
    std::function<double(double)> curve{};
};

// ---- column chart ----

struct Rod {
    double fromY = 0;
    double toY = 0;
    Color color{};
    double width = 8;
};

// The rods of one x position, drawn over each other in one column.
struct ColumnGroup {
    int x = 0;
    std::vector<Rod> rods{};
};

struct ColumnTouch {
    TouchKind kind = TouchKind::hover;
    std::optional<int> groupIndex{};
    std::optional<int> rodIndex{};
};

struct ColumnChartData {
    SwapAnimation animation{};
    std::vector<ColumnGroup> groups{};
    std::optional<double> minY{}, maxY{};
    TitlesData titles{};
    GridData grid{};
    BorderData border{};
    TooltipBox tooltip{};
    std::function<std::optional<TooltipItem>(const ColumnGroup&, int groupIndex, const Rod&, int rodIndex)>
        tooltipItem{};
    std::function<void(const ColumnTouch&)> onTouch{};
};

struct ColumnChartProps {
    KeyRef key{};
    ColumnChartData data{};
};
class ColumnChart : public PropsWidget<StatefulWidget, ColumnChartProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
};

// ---- line chart ----

struct Spot {
    double x = 0;
    double y = 0;
};

struct ChartLine {
    std::vector<Spot> spots{};
    double width = 2;
    // A two-stop gradient from left to right.
    std::vector<Color> colors{};
    bool showDots = true;
    bool showArea = false;
    std::vector<Color> areaColors{};
};

struct TouchedSpot {
    int lineIndex = 0;
    int spotIndex = 0;
    Spot spot{};
    Color color{};
};

struct LineTouch {
    TouchKind kind = TouchKind::hover;
    std::vector<TouchedSpot> spots{};
};

struct SpotIndicator {
    LineStyle line{};
    double dotRadius = 3;
    Color dotFill{};
    LineStyle dotStroke{};
};

struct LineChartData {
    SwapAnimation animation{};
    std::vector<ChartLine> lines{};
    std::optional<double> minX{}, maxX{}, minY{}, maxY{};
    TitlesData titles{};
    GridData grid{};
    BorderData border{};
    TooltipBox tooltip{};
    // Where the indicator line of a touched spot starts, in y values; the bottom of the plot for none.
    std::function<double(const TouchedSpot&)> touchLineStart{};
    std::function<SpotIndicator(const ChartLine&, const TouchedSpot&)> indicator{};
    std::function<std::vector<TooltipItem>(const std::vector<TouchedSpot>&)> tooltipItems{};
    std::function<void(const LineTouch&)> onTouch{};
};

struct LineChartProps {
    KeyRef key{};
    LineChartData data{};
};
class LineChart : public PropsWidget<StatefulWidget, LineChartProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
};

// ---- radar chart ----

struct RadarDataSet {
    std::vector<double> entries{};
    Color fillColor{};
    Color borderColor{};
    double entryRadius = 3;
    double borderWidth = 2;
};

struct RadarTouch {
    TouchKind kind = TouchKind::hover;
    // Whether the event belongs to an ongoing interaction (a hover or a press that has not ended).
    bool ongoing = false;
    std::optional<int> dataSetIndex{};
};

struct RadarChartData {
    SwapAnimation animation{};
    std::vector<RadarDataSet> dataSets{};
    Color background = Color(0x00000000);
    LineStyle outerBorder{Color(0x00000000), 1};
    LineStyle webLines{Color(0xFF68739F), 2};
    LineStyle tickRings{Color(0x00000000), 1};
    int tickCount = 1;
    TextStyle tickStyle{};
    // The spoke titles, outside the web by this share of its radius.
    std::function<QString(int spoke)> title{};
    double titlePositionOffset = 0.2;
    TextStyle titleStyle{};
    bool touchEnabled = true;
    double touchThreshold = 10;
    std::function<void(const RadarTouch&)> onTouch{};
};

struct RadarChartProps {
    KeyRef key{};
    RadarChartData data{};
};
class RadarChart : public PropsWidget<StatefulWidget, RadarChartProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
};

// The values at which labels or grid lines of a range stand: the multiples of `interval` inside [min, max], at
// most `limit` of them (a wider step is taken when more would fit).
std::vector<double> axisValues(double min, double max, std::optional<double> interval, int limit = 200);

} // namespace kit::chartkit
