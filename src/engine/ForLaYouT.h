#pragma once
// The repeating list: one copy of its template component per record of `data`, laid out as a lazily built list,
// a pull-to-refresh list with load-more, a reorderable list or a wrapping flow. It pages through a data source
// (the first page replaces, later pages append) or leaves loading to a script event; scripts reach the rows
// through their clone maps ("nexus") and the row-relative keys item, index and nexus.
#include "engine/Descriptor.h"
#include "engine/PageLoad.h"
#include "kit/painting/Geometry.h"

#include <chrono>
#include <map>
#include <set>

namespace kit {
class Key;
using KeyRef = std::shared_ptr<const Key>;
class ScrollController;
class RefreshController;
class ScrollPhysics;
} // namespace kit

class DataSourceT;

// One row: the copy of the template and its clone map.
struct CloneCpeData {
    ComponentRef component;
    // "cpe" + template id, and template alias, to the copy in this row.
    base::Value nexus;
};

class ForLaYouT final : public Descriptor<ForLaYouT> {
public:
    ForLaYouT();
    ~ForLaYouT() override;

    base::Value data;
    std::optional<bool> flexibleLayout = false;
    std::optional<bool> dragSort = false;
    std::shared_ptr<const kit::ScrollPhysics> scrollMode;
    std::optional<bool> shrinkWrap = false;
    std::shared_ptr<kit::ScrollController> scrollController;
    std::optional<kit::Axis> direction = kit::Axis::vertical;
    std::optional<bool> showEmptyTips = false;
    std::optional<QString> emptyTipsText = QStringLiteral("喔!空空如也...");
    std::optional<QString> noMoreTipsText = QStringLiteral("没有更多了");
    ComponentRef child;
    base::Value keyNexus;
    std::map<std::int64_t, CloneCpeData> cloneMap;
    std::weak_ptr<Component> app;
    std::shared_ptr<kit::RefreshController> refreshController;
    std::optional<std::int64_t> maxPage;
    std::optional<std::int64_t> currentPage;
    std::optional<std::int64_t> pageRowNum = 30;
    std::optional<std::int64_t> total;
    std::optional<bool> enableRefresh = false;
    std::optional<bool> enableLoadMore = false;
    std::optional<std::int64_t> net;
    base::Value loadParams;
    std::optional<std::int64_t> lastBuiltIndex;

    // Rows kept beyond those on screen; farther ones are released so that a long scroll keeps memory flat.
    static constexpr std::size_t kKeptRows = 128;

    static KeyTable<ForLaYouT> describe();
    void afterConstruct();
    kit::WidgetRef build() override;
    base::Value toJson() const override;
    base::Value getValue(const QString& key, Component* trigger = nullptr) override;
    void setValue(const QString& key, const base::Value& value, Component* trigger = nullptr) override;
    ComponentRef clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) override;
    ExtendedMethodList getExtendedMethodList() override;

    std::int64_t recordCount() const;
    // The paging name of `key` ("dataList", "currentPage" ...), from keyNexus or its default.
    QString nexusName(const QString& key) const;
    static QCoro::Task<void> loadPage(std::shared_ptr<ForLaYouT> self, base::Value params, base::Value page,
                                      base::Value rows);
    void callRefresh();
    base::Value indexGetNexus(std::int64_t index) const;
    static QCoro::Task<void> ensureVisible(std::shared_ptr<ForLaYouT> self, std::int64_t index, int delayMs,
                                           std::chrono::microseconds duration);

    // Makes the row of `index` (or takes the kept one) and runs onItemBuild; the result is not stored.
    CloneCpeData buildItemComponent(const base::Value& item, std::int64_t index);
    // Stores a built row and, with `release`, releases far rows that are not on screen.
    void keepRow(std::int64_t index, CloneCpeData row, bool release = true);
    const CloneCpeData* rowAt(std::int64_t index) const;
    // The view of row `index`: built asynchronously, the kept row (or a placeholder) meanwhile; a prebuilt row is
    // shown as it is.
    kit::WidgetRef rowView(int index, kit::KeyRef key = {}, bool prebuilt = false);
    void turnPage(std::int64_t index);
    // A row dropped at `newIndex` of the list as it was: the record moves, then onDragSort hears where it went.
    void reorder(int oldIndex, int newIndex);

    // The number of row copies registered in the application (for tests and benchmarks).
    std::size_t keptRowCount() const { return cloneMap.size(); }

private:
    AppT* application();
    // The list that owns the trigger's row, and the row's index there.
    std::pair<ForLaYouT*, std::optional<std::int64_t>> rowOf(Component* trigger);
    void releaseRow(std::int64_t index);
    void releaseRowsFrom(std::int64_t count);
    // The rows, or the empty view, without the waiting bar.
    kit::WidgetRef rowsView();
    kit::WidgetRef emptyView();
    // The data source the list reads through (`net`), if it names one.
    DataSourceT* dataSource();
    kit::WidgetRef noMoreView(kit::WidgetRef last) const;
    kit::Axis axis() const;
    // Increased by each loadPage; an answer of an older call is dropped.
    PageLoads pageLoads_;
    // The later pages whose rows are in the data, since the data was last replaced.
    std::set<std::int64_t> pagesIn_;
};
