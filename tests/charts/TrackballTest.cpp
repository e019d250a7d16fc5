#include "ChartFixture.h"

#include "charts/chart/user_interaction/TrackballPainter.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace chartstest;
using namespace Qt::Literals::StringLiterals;
using std::chrono::milliseconds;

namespace {

struct TrackballChart {
    kit::OffscreenHost host{{420, 320}};
    std::shared_ptr<TrackballBehavior> trackball = std::make_shared<TrackballBehavior>();

    explicit TrackballChart(std::vector<SeriesRef> series, ActivationMode mode = ActivationMode::singleTap,
                            double hideDelay = 2000, bool always = false) {
        trackball->enable = true;
        trackball->activationMode = mode;
        trackball->hideDelay = hideDelay;
        trackball->shouldAlwaysShow = always;
        trackball->tooltipSettings.format = u"point.x: point.y"_s;
        host.setRoot(themed(kit::make<KuCartesianChart>({.primaryXAxis = std::make_shared<CategoryAxis>(),
                                                         .primaryYAxis = std::make_shared<NumericAxis>(),
                                                         .trackballBehavior = trackball,
                                                         .series = std::move(series)})));
        host.pumpAndSettle();
    }
    TrackballPainter& painter() { return *trackball->painter(); }
    const kit::Rect& plot() { return chartState(host)->chart().chartAxis->seriesClipRect; }
    // The plot-area x of category i of n.
    double categoryX(int i, int n) { return plot().left + plot().width() * (i + 0.5) / n; }
};

TEST(Trackball, nearestPointsAndLabels) {
    TrackballChart c({spline(threeMonths(3, 7, 5)), spline(threeMonths(1, 2, 4))});
    c.trackball->show(c.categoryX(1, 3) + 10, c.plot().center().dy);
    c.host.pump();
    ASSERT_EQ(c.painter().chartPointInfo.size(), 2u) << "one point per series at the nearest x";
    const auto& info = c.painter().chartPointInfo;
    EXPECT_LT(info[0].yPosition, info[1].yPosition) << "sorted from the top";
    EXPECT_EQ(info[0].label, u"Feb: 7"_s);
    EXPECT_EQ(info[1].label, u"Feb: 2"_s);
    EXPECT_EQ(info[0].header, u"Feb"_s);
    const QString path = screenshotPath(u"trackball_line.png"_s);
    ASSERT_TRUE(c.host.image().save(path));
    std::cout << "screenshot: " << path.toStdString() << "\n";

    c.trackball->show(c.plot().right + 5, c.plot().center().dy);
    EXPECT_TRUE(c.painter().chartPointInfo.empty()) << "outside the plot area nothing is found";
    c.trackball->show(c.plot().right, c.plot().bottom);
    EXPECT_FALSE(c.painter().chartPointInfo.empty()) << "the right and bottom edges are searched";
}

TEST(Trackball, labelTexts) {
    TrackballChart c({spline(threeMonths())});
    const CartesianSeriesRenderer& r = *chartState(c.host)->chart().chartSeries->visibleSeriesRenderers.at(0);
    const CartesianChartPoint& p = r.dataPoints->at(0);
    struct Case {
        std::optional<QString> format;
        QString want;
    };
    const Case cases[] = {
        {std::nullopt, u"3"_s},
        {u"point.x: point.y"_s, u"Jan: 3"_s},
        {u"{series.name} point.high"_s, u"S null"_s},
        {u"point.x"_s, u"Jan"_s},
    };
    for (const Case& k : cases)
        EXPECT_EQ(getTrackballLabelText(p, r, k.format, u"S"_s), k.want);
}

TEST(Trackball, hideTimers) {
    struct Case {
        const char* name;
        ActivationMode mode;
        double delay;
        bool always;
        int waitMs;
        bool hiddenAfter;
    };
    const Case cases[] = {
        {"hides after the delay", ActivationMode::singleTap, 2000, false, 2000, true},
        {"not before", ActivationMode::singleTap, 2000, false, 1990, false},
        {"a delay of 0 hides at once", ActivationMode::singleTap, 0, false, 0, true},
        {"always shown", ActivationMode::singleTap, 0, true, 5000, false},
        {"mode none does nothing", ActivationMode::none, 0, false, 100, false},
    };
    for (const Case& k : cases) {
        TrackballChart c({spline(threeMonths())}, k.mode, k.delay, k.always);
        c.trackball->show(c.categoryX(0, 3), c.plot().center().dy);
        EXPECT_EQ(c.painter().chartPointInfo.empty(), k.mode == ActivationMode::none) << k.name;
        EXPECT_FALSE(c.painter().hidden) << k.name;
        c.trackball->hide();
        c.host.pump(milliseconds(k.waitMs));
        EXPECT_EQ(c.painter().hidden, k.hiddenAfter) << k.name;
    }
}

TEST(Trackball, unnamedSeriesCountFromZero) {
    TrackballChart c({spline(threeMonths()), spline(threeMonths(2, 2, 2))});
    c.trackball->tooltipSettings.format = u"series.name"_s;
    c.trackball->show(c.categoryX(0, 3), c.plot().center().dy);
    std::vector<QString> labels;
    for (const ChartPointInfo& i : c.painter().chartPointInfo)
        labels.push_back(i.label);
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, (std::vector<QString>{u"Series 0"_s, u"Series 1"_s}));
}

} // namespace
