#include "charts/chart/chart_series/SeriesSettings.h"

#include "base/Sanitizer.h"
#include "charts/chart/chart_series/CartesianSeriesRenderer.h"

#include <array>
#include <cstdlib>
#include <mutex>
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
// What the kept blocks may come to: the lists of a few series of 100,000 points.
constexpr size_t kKeptBytes = size_t(64) << 20;
constexpr size_t kKeptBlocks = 4;

size_t roundedSize(size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

// Large blocks given back, kept for the next list of the same size: a series processed again, or the next chart of
// as many points, then takes memory already mapped instead of faulting in and zeroing megabytes afresh, which took
// about a tenth of a first frame. Few and bounded, the oldest going first; keeping one allocates nothing. Under the
// address checker blocks go straight back.
class KeptLargeBlocks {
public:
    KeptLargeBlocks() { blocks_.reserve(kKeptBlocks); }
    void* take(size_t rounded) {
        const std::lock_guard lock(mutex_);
        for (size_t i = blocks_.size(); i-- > 0;) {
            if (blocks_[i].bytes != rounded) continue;
            void* p = blocks_[i].p;
            bytes_ -= rounded;
            blocks_.erase(blocks_.begin() + std::ptrdiff_t(i));
            return p;
        }
        return nullptr;
    }
    // False where the block is not kept and goes back to the heap.
    bool keep(void* p, size_t rounded) {
        if (VARN_ASAN || rounded > kKeptBytes) return false;
        std::array<void*, kKeptBlocks> dropped{};
        size_t droppedCount = 0;
        {
            const std::lock_guard lock(mutex_);
            while (!blocks_.empty() && (blocks_.size() >= kKeptBlocks || bytes_ + rounded > kKeptBytes)) {
                dropped[droppedCount++] = blocks_.front().p;
                bytes_ -= blocks_.front().bytes;
                blocks_.erase(blocks_.begin());
            }
            blocks_.push_back({p, rounded});
            bytes_ += rounded;
        }
        for (size_t i = 0; i < droppedCount; ++i)
            std::free(dropped[i]);
        return true;
    }

private:
    struct Block {
        void* p;
        size_t bytes;
    };
    std::mutex mutex_;
    std::vector<Block> blocks_;
    size_t bytes_ = 0;
};

// Never destroyed: lists held by statics may go back after every static of this file.
KeptLargeBlocks& keptLargeBlocks() {
    static auto* kept = new KeptLargeBlocks;
    return *kept;
}

} // namespace

void* allocateBlock(size_t bytes) {
    if (bytes < kLargeBlock) return ::operator new(bytes);
    const size_t rounded = roundedSize(bytes);
    if (void* kept = keptLargeBlocks().take(rounded)) return kept;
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
    else if (!keptLargeBlocks().keep(p, roundedSize(bytes)))
        std::free(p);
}

} // namespace charts
