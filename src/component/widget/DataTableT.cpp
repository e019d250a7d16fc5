/*
 * Ties the table's document properties to a DataTableM view that outlives single builds. view()
 * makes it on first demand, and both build and the script method loadPage go through it, so rows
 * loaded before the first build appear in that build. setValue drops the view and sets a flag that
 * makes loadPage do nothing until view() has made a new one. The view gets its data source, its
 * event handlers and the export function at creation, along with the property values of that
 * moment.
 */
#include "component/widget/DataTableT.h"

#include "component/middleWidget/DataTableM.h"
#include "component/widget/DataDown.h"
#include "engine/AppT.h"
#include "engine/DataSourceT.h"
#include "engine/PendingValue.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Text.h"
#include "norm/TqNorm.h"

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;
using base::Value;

Value TableDataCodec::read(const Value& v) {
    return ConfigDataDynamic::toJson(v);
}

Value TableDataCodec::write(const Value& v) {
    return ConfigDataDynamic::toJson(v);
}

Value TableRowsCodec::write(const Value& v) {
    // The key is removed from this copy, so the heights in the live rows stay.
    Value out = ConfigDataDynamic::toJson(v);
    // The measured height is the view's, not the document's.
    if (base::List* rows = out.asList())
        for (Value& row : *rows)
            if (base::Map* m = row.asMap()) m->remove(Value(u"__maxHeight__"_s));
    return out;
}

DataTableT::DataTableT()
    : Descriptor(u"数据报表"_s, u"DataTableT"_s, QString())
    , keyNexus(defaultTableKeyNexus()) {}

KeyTable<DataTableT> DataTableT::describe() {
    // The two heights hold real numbers under the type name of an integer.
    const KeyOptions realAsInt{.typeName = u"int"_s};
    return KeyTable<DataTableT>()
        .alias()
        .prop<TableDataCodec>(u"tableHeader"_s, &DataTableT::tableHeader)
        .prop(u"orderKey"_s, &DataTableT::orderKey)
        .prop(u"orderType"_s, &DataTableT::orderType)
        .event(u"onLoadPage"_s)
        .event(u"onDownDataTable"_s)
        .prop<CastInt>(u"net"_s, &DataTableT::net)
        .prop<TableDataCodec>(u"keyNexus"_s, &DataTableT::keyNexus)
        .prop<TableRowsCodec>(u"tableData"_s, &DataTableT::tableData)
        .prop<TableDataCodec>(u"tableHeaderGroupData"_s, &DataTableT::tableHeaderGroupData)
        .prop<TableDataCodec>(u"tableBodyGroupData"_s, &DataTableT::tableBodyGroupData)
        .prop<CastDouble>(u"headerDefaultHeight"_s, &DataTableT::headerDefaultHeight, realAsInt)
        .prop<CastDouble>(u"rowDefaultHeight"_s, &DataTableT::rowDefaultHeight, realAsInt)
        .prop<CastInt>(u"currentPage"_s, &DataTableT::currentPage)
        .prop<CastInt>(u"maxPage"_s, &DataTableT::maxPage)
        .prop<CastInt>(u"headerRowNumTop"_s, &DataTableT::headerRowNumTop)
        .prop<CastInt>(u"headerColNumLeft"_s, &DataTableT::headerColNumLeft)
        .prop<CastInt>(u"headerColNumRight"_s, &DataTableT::headerColNumRight)
        .prop<CastInt>(u"headerRowNumBottom"_s, &DataTableT::headerRowNumBottom)
        .prop<CastInt>(u"pageRowNum"_s, &DataTableT::pageRowNum)
        .prop(u"enableAutoColumnWidthRowHeight"_s, &DataTableT::enableAutoColumnWidthRowHeight)
        .prop(u"enableHeaderBreakLine"_s, &DataTableT::enableHeaderBreakLine)
        .prop(u"headColor"_s, &DataTableT::headColor);
}

// The old view was made from the old properties, so a load drops it; a clone leaves this table's
// view alone. The `dropped` flag is not set here, so a loadPage call may make the new view before
// the build does.
ComponentRef DataTableT::fromJson(const Value& json, bool clone) {
    ComponentRef out = Descriptor::fromJson(json, clone);
    if (!clone) controller->view.reset();
    return out;
}

void DataTableT::setValue(const QString& key, const Value& value, Component* bound) {
    // The view goes before the update that the framework pushes; a refused value brings it back.
    std::shared_ptr<DataTableM> kept = std::move(controller->view);
    controller->view.reset();
    try {
        Descriptor::setValue(key, value, bound);
    } catch (...) {
        controller->view = std::move(kept);
        throw;
    }
    // Reached only when the value was accepted. After a refusal the old view is back and loadPage
    // goes on working with it.
    controller->dropped = true;
}

namespace {

// Hands the table's data source to the report export with the search condition; the export's dialogs open in the
// application that owns the source.
void exportTableData(const std::shared_ptr<DataSourceT>& source, const Value& condition) {
    // The lookup may find a page instead of an application; the cast then gives null, and the
    // export falls back to the data source's application.
    auto* app = dynamic_cast<AppT*>(componentGetAppOrPage(source.get()));
    // The task runs on after this function returns. It takes its arguments by value, so it holds
    // the source itself while the dialogs are open.
    TqNorm::spawn(DataDown::downTableData(app ? std::static_pointer_cast<AppT>(app->shared_from_this()) : nullptr,
                                          source, condition));
}

kit::WidgetRef tableProblemView(const QString& message) {
    return kit::make<kit::Center>(
        {.child = kit::make<kit::Text>({.data = message, .textAlign = kit::TextAlign::center})});
}

} // namespace

// An existing view is returned as it is, without reading the properties again. That is why a
// change has to drop the view to take effect.
std::shared_ptr<DataTableM> DataTableT::view() {
    if (controller->view) return controller->view;
    DataTableSetup s;
    s.onLoadPage = componentGetEventMethod(this, u"onLoadPage"_s);
    s.onDownDataTable = componentGetEventMethod(this, u"onDownDataTable"_s);
    if (net) {
        Component* found = componentGetComponent(this, *net);
        // A number that matches no component leaves the table without a data source, while a
        // component of another type raises an error that names the number.
        if (found) {
            s.dataSource = std::dynamic_pointer_cast<DataSourceT>(found->shared_from_this());
            if (!s.dataSource) throw ComponentTypeError(u"组件%1不是数据源(DataSourceT)"_s.arg(*net));
        }
    }
    s.currentPage = currentPage;
    s.maxPage = maxPage;
    s.orderKey = orderKey;
    s.orderType = orderType;
    s.headerDefaultHeight = headerDefaultHeight;
    s.rowDefaultHeight = rowDefaultHeight;
    s.counts = {headerRowNumTop, headerColNumLeft, headerColNumRight, headerRowNumBottom};
    s.pageRowNum = pageRowNum;
    s.tableHeader = tableHeader;
    s.keyNexus = keyNexus;
    s.tableData = tableData;
    s.tableHeaderGroupData = tableHeaderGroupData;
    s.tableBodyGroupData = tableBodyGroupData;
    s.headColor = headColor;
    s.enableAutoColumnWidthRowHeight = enableAutoColumnWidthRowHeight;
    s.enableHeaderBreakLine = enableHeaderBreakLine;
    s.exportData = exportTableData;
    controller->view = DataTableM::make(std::move(s));
    // Cleared only once the view exists: if making it raises, no view is stored, the flag keeps
    // its state and the next call tries again.
    controller->dropped = false;
    return controller->view;
}

kit::WidgetRef DataTableT::build() {
    // Covers both making the view and building it. When making it failed nothing was stored, so
    // each later build tries again and the message goes once the properties fit.
    try {
        return view()->build();
    } catch (const std::exception& e) {
        // A document of another shape shows what is wrong in place of the table.
        return tableProblemView(u"报表无法显示: "_s + QString::fromStdString(e.what()));
    }
}

// Static with a shared pointer by value, so the table exists for as long as this coroutine still
// needs it.
QCoro::Task<void> DataTableT::loadPage(std::shared_ptr<DataTableT> self, Value condition, Value page, Value rows,
                                       Value sortKey, Value sortType) {
    // Before the first build the call makes the view the build will show, so that a page's arrival event can load
    // the table; after a property change it waits for the build, as the change asked for a fresh view.
    if (self->controller->dropped) co_return;
    std::shared_ptr<DataTableM> v = self->view();
    // From here on only the view is used, so this coroutine does not hold the table while the page
    // loads.
    self.reset();
    // Set before the load starts. A null condition replaces the previous one as well, so a call
    // without a condition clears the search.
    v->searchCondition = condition;
    const auto integer = [](const Value& x) { return KeyCodec<std::optional<std::int64_t>>::read(x); };
    const auto text = [](const Value& x) { return KeyCodec<std::optional<QString>>::read(x); };
    // The four values are converted before the load starts, so if a conversion raises, no load
    // begins, though the condition is already stored.
    const std::optional<std::int64_t> pageNumber = integer(page);
    const std::optional<std::int64_t> rowCount = integer(rows);
    const std::optional<QString> key = text(sortKey);
    const std::optional<QString> order = text(sortType);
    co_await DataTableM::loadPage(v, pageNumber, rowCount, key, order);
}

ExtendedMethodList DataTableT::getExtendedMethodList() {
    ExtendedMethodList methods = Component::getExtendedMethodList();
    // The method holds the table weakly, so a script that keeps the method does not keep the table
    // alive.
    std::weak_ptr<Component> weak = weak_from_this();
    methods.insert(u"loadPage"_s, {asyncMethodFunction([weak](std::vector<Value> a) -> QCoro::Task<Value> {
                       // Arguments go by position: condition, page, rows per page, sort key, sort
                       // order.
                       const Value condition = methodArg(a, 0);
                       const Value page = methodArg(a, 1);
                       const Value rows = methodArg(a, 2);
                       const Value sortKey = methodArg(a, 3);
                       const Value sortType = methodArg(a, 4);
                       // When the table is gone, nothing is loaded and the call still ends
                       // normally with an empty value. Otherwise the script's call completes after
                       // the load has.
                       if (auto table = std::static_pointer_cast<DataTableT>(weak.lock()))
                           co_await loadPage(table, condition, page, rows, sortKey, sortType);
                       co_return Value();
                   })});
    return methods;
}
