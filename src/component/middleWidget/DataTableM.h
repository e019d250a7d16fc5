#pragma once
// The live report table: columns, merged cells, frozen zones, the page shown with its sort, and the sizes its
// texts were measured at. The descriptor keeps one between builds; loads, the footer and the sort popup change
// it, never the descriptor.
#include "base/Value.h"
#include "component/middleWidget/ReportTableHeader.h"
#include "engine/PageLoad.h"
#include "kit/painting/Decoration.h"
#include "kit/text/TextStyle.h"
#include "kit/widgets/Framework.h"

#include <QtCore/QMap>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class DataSourceT;
class ScriptFunction;
namespace kit {
class LinkedScrollControllerGroup;
class ScrollController;
} // namespace kit

// What the descriptor hands a new view: its properties as they stand, and what they name.
struct DataTableSetup {
    std::optional<std::int64_t> currentPage{};
    std::optional<std::int64_t> maxPage{};
    std::optional<QString> orderKey{};
    std::optional<QString> orderType{};
    std::optional<double> headerDefaultHeight{};
    std::optional<double> rowDefaultHeight{};
    TableZoneCounts counts{};
    std::optional<std::int64_t> pageRowNum{};
    base::Value tableHeader{};
    base::Value keyNexus{};
    base::Value tableData{};
    base::Value tableHeaderGroupData{};
    base::Value tableBodyGroupData{};
    std::optional<kit::Color> headColor{};
    std::shared_ptr<DataSourceT> dataSource{};
    std::optional<bool> enableAutoColumnWidthRowHeight{};
    std::optional<bool> enableHeaderBreakLine{};
    base::Ref<ScriptFunction> onLoadPage{};
    base::Ref<ScriptFunction> onDownDataTable{};
    // Where the footer's export goes with a data source; the table's owner supplies it.
    std::function<void(const std::shared_ptr<DataSourceT>&, const base::Value& condition)> exportData{};
};

// The keyNexus of a table made from the palette.
base::Value defaultTableKeyNexus();

class DataTableM : public std::enable_shared_from_this<DataTableM> {
public:
    // Raises a type error for columns or merged-cell lists of another shape.
    static std::shared_ptr<DataTableM> make(DataTableSetup setup);
    ~DataTableM();

    kit::WidgetRef build();

    // Loads a page through the data source, or hands the request to the script without one; unset arguments
    // keep the view's own values.
    static QCoro::Task<void> loadPage(std::shared_ptr<DataTableM> self, std::optional<std::int64_t> page = {},
                                      std::optional<std::int64_t> rows = {}, std::optional<QString> sortKey = {},
                                      std::optional<QString> sortType = {});
    // The footer's page controls: from the first page back to the last, from the last on to the first.
    std::int64_t previousPage() const;
    std::int64_t nextPage() const;
    // Applies what the last builds measured: fitted widths, header row heights, row heights.
    void applyFitting();
    // The sort popup's choice for a column ("desc", "asc", or none) and the load it starts.
    static QCoro::Task<void> chooseSort(std::shared_ptr<DataTableM> self, QString key, std::optional<QString> type);
    QCoro::Task<void> downTable();
    // A drag on a header cell's handle, and a double-click on it.
    void dragColumn(std::size_t column, double dx);
    void fitColumn(std::size_t column);
    void rebuild() const;

    // Size sums of the present columns and rows.
    double tableDataWidth() const;
    double headerRowHeight(std::int64_t row) const;
    double tableDataHeightOnlyHeader();
    double rowHeight(const base::Value& row) const;

    // The text of a cell laid out unbounded in the style: width + 15 and height + 5.
    static double paintWidthWithTextStyle(const kit::TextStyle& style, const QString& text);
    static double paintHeightWithTextStyle(const kit::TextStyle& style, const QString& text);
    static kit::Border getBorder();

    std::optional<std::int64_t> currentPage;
    std::optional<std::int64_t> maxPage;
    std::optional<QString> orderKey;
    std::optional<QString> orderType;
    double headerDefaultHeight = 30;
    double rowDefaultHeight = 30;
    TableZoneCounts counts;
    std::optional<std::int64_t> pageRowNum;
    std::vector<TableHead> tableHeader;
    std::optional<HeaderGroupList> tableHeaderGroupData;
    base::Value keyNexus;
    std::optional<kit::Color> headColor;
    base::Value tableData;
    std::optional<HeaderGroupList> tableBodyGroupData;
    std::weak_ptr<DataSourceT> dataSource;
    bool hasDataSource = false;
    bool enableAutoColumnWidthRowHeight = true;
    bool enableHeaderBreakLine = true;
    kit::TextStyle headerStyle;
    kit::TextStyle bodyStyle;
    base::Ref<ScriptFunction> onLoadPage;
    base::Ref<ScriptFunction> onDownDataTable;
    std::function<void(const std::shared_ptr<DataSourceT>&, const base::Value&)> exportData;
    std::int64_t highlightedRow = -1;
    double leftHeaderWidth = 0;
    double rightHeaderWidth = 0;
    std::unique_ptr<kit::LinkedScrollControllerGroup> horizontalGroup;
    std::shared_ptr<kit::ScrollController> controlTopHeadX;
    std::shared_ptr<kit::ScrollController> controlBodyCenterX;
    std::shared_ptr<kit::ScrollController> controlBodyBottomX;
    std::shared_ptr<kit::ScrollController> verticalController;
    kit::KeyRef key;
    std::function<void()> rebuildCallback;
    base::Value searchCondition;
    QMap<std::int64_t, double> headerRowHeights;
    QMap<std::int64_t, double> measuredHeaderRowHeights;
    // Bumped by every load through the data source: a reply to an older load that ends after a newer one
    // started is dropped.
    PageLoads pageLoads;
    // Where the next delayed fitting pass goes; bumped so that a pass of a dropped view does nothing.
    std::uint64_t fittingSequence = 0;

    // Page sizes offered by the footer.
    static const std::vector<std::int64_t>& pageSizes();
    static constexpr double footerHeight = 40;
    static constexpr int fittingDelayMs = 200;

    // The text a body cell shows for a row's value.
    static QString cellText(const base::Value& row, const QString& key);
    // Measures a body or header cell's text into the fitted sizes; never lowers one.
    void measureHeaderCell(std::size_t column, std::int64_t row, const QString& title, bool oneColumn, bool oneRow);
    void measureBodyCell(std::size_t column, const base::Value& row, const QString& text, bool oneColumn, bool oneRow);

private:
    DataTableM();
};
