#include "charts/chart/chart_series/SeriesSettings.h"

#include "charts/chart/chart_series/CartesianSeriesRenderer.h"

#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace charts {

kit::TextStyle DataLabelSettings::textStyle() {
    return {.fontSize = 12,
            .fontWeight = kit::FontWeight::w400(),
            .fontStyle = kit::FontStyle::normal,
            .fontFamily = u"Roboto"_s};
}

CartesianSeries::CartesianSeries(Props p, double defaultWidth)
    : dataSource(std::move(p.data))
    , width(p.width.value_or(defaultWidth))
    , markerSettings(p.markerSettings)
    , dataLabelSettings(p.dataLabelSettings)
    , name(std::move(p.name))
    , selectionSettings(p.selectionSettings ? std::move(p.selectionSettings) : std::make_shared<SelectionSettings>())
    , sortingOrder(p.sortingOrder) {}

BarSeries::BarSeries(Props p)
    : XyDataSeries(p, 0.7)
    , spacing(p.spacing) {}

std::shared_ptr<CartesianSeriesRenderer> BarSeries::createRenderer() const {
    return std::make_shared<BarSeriesRenderer>();
}

QString BarSeries::typeName() const {
    return u"BarSeries"_s;
}

SplineSeries::SplineSeries(Props p)
    : XyDataSeries(std::move(p), 2) {}

std::shared_ptr<CartesianSeriesRenderer> SplineSeries::createRenderer() const {
    return std::make_shared<SplineSeriesRenderer>();
}

QString SplineSeries::typeName() const {
    return u"SplineSeries"_s;
}

const PointExtras& CartesianChartPoint::extras() const {
    static const PointExtras none;
    return extras_.p ? *extras_.p : none;
}

PointExtras& CartesianChartPoint::editExtras() {
    if (!extras_.p) extras_.p = std::make_unique<PointExtras>();
    return *extras_.p;
}

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
// From one huge page up a block is rounded to whole huge pages: a list of 10,000 points (2.4 MB) that the allocator
// maps afresh for each chart would otherwise fault in 600 small pages, more than its layout costs; the rounding
// leaves less than one huge page unused. Below it a block stays ordinary.
constexpr size_t kLargeBlock = kHugePage;
} // namespace

void* allocateBlock(size_t bytes) {
    if (bytes < kLargeBlock) return ::operator new(bytes);
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* p = std::aligned_alloc(kHugePage, rounded);
    if (!p) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(p, rounded, MADV_HUGEPAGE);
#endif
    return p;
}

void releaseBlock(void* p, size_t bytes) {
    if (bytes < kLargeBlock)
        ::operator delete(p);
    else
        std::free(p);
}

} // namespace charts
