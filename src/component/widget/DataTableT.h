#pragma once
// The report table: paged report rows under a header of one or more rows with merged cells, frozen columns and
// rows, sorting by column, fitting of sizes to the texts, and export. Its view lives between builds in the
// controller; any property change drops it.
#include "component/widget/LayoutFamily.h"

#include <memory>

class DataTableM;

// The table's current view, or none.
struct TableController {
    std::shared_ptr<DataTableM> view;
    // A property change dropped the view and the table has not been built since.
    bool dropped = false;
};

// Free JSON data read and written as deep copies; a copy of the table gets its own.
struct TableDataCodec : KeyCodec<base::Value> {
    static base::Value read(const base::Value& v);
    static base::Value write(const base::Value& v);
};

// The rows: written without the measurements the view keeps in the row maps.
struct TableRowsCodec : TableDataCodec {
    static base::Value write(const base::Value& v);
};

class DataTableT final : public Descriptor<DataTableT> {
public:
    DataTableT();

    base::Value tableHeader;
    std::optional<QString> orderKey;
    std::optional<QString> orderType;
    std::optional<std::int64_t> net;
    base::Value keyNexus;
    base::Value tableData = base::Value::list({});
    base::Value tableHeaderGroupData;
    base::Value tableBodyGroupData;
    std::optional<double> headerDefaultHeight = 30.0;
    std::optional<double> rowDefaultHeight = 20.0;
    std::optional<std::int64_t> currentPage = 1;
    std::optional<std::int64_t> maxPage = 1;
    std::optional<std::int64_t> headerRowNumTop = 1;
    std::optional<std::int64_t> headerColNumLeft = 1;
    std::optional<std::int64_t> headerColNumRight = 0;
    std::optional<std::int64_t> headerRowNumBottom = 0;
    std::optional<std::int64_t> pageRowNum = 30;
    std::optional<bool> enableAutoColumnWidthRowHeight = true;
    std::optional<bool> enableHeaderBreakLine = true;
    std::optional<kit::Color> headColor = kit::Color(0xFFFFFFFF);

    std::shared_ptr<TableController> controller = std::make_shared<TableController>();

    static KeyTable<DataTableT> describe();
    ComponentRef fromJson(const base::Value& json, bool clone = false) override;
    void setValue(const QString& key, const base::Value& value, Component* bound = nullptr) override;
    kit::WidgetRef build() override;
    ExtendedMethodList getExtendedMethodList() override;

    // The controller's view, made from the properties when there is none; raises for properties of a shape the
    // view cannot read.
    std::shared_ptr<DataTableM> view();
    // The script method: stores the condition (also none) and loads; a table that cannot make its view loads
    // nothing, and so does one whose view a property change dropped, until it is built again.
    static QCoro::Task<void> loadPage(std::shared_ptr<DataTableT> self, base::Value condition, base::Value page,
                                      base::Value rows, base::Value sortKey, base::Value sortType);
};
