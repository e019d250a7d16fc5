#pragma once
// The export of the data behind a report table or a list page: the platform produces the file at addresses
// derived from the data source's address; the client asks for the file type (and a list's extra columns), sends
// the export request and opens the download address in the browser.
#include "base/Value.h"

#include <QCoro/QCoroTask>

#include <QtCore/QString>

#include <memory>
#include <optional>

class AppT;
class DataSourceT;

class DataDown {
public:
    // The dialogs open on the navigator of `app` (when null: the data source's application). Both end silently
    // when a dialog is cancelled; every failure has been shown as a toast by then.
    static QCoro::Task<void> downTableData(std::shared_ptr<AppT> app, std::shared_ptr<DataSourceT> dataSource,
                                           base::Value condition = {});
    static QCoro::Task<void> downListData(std::shared_ptr<AppT> app, std::shared_ptr<DataSourceT> dataSource,
                                          base::Value condition = {});
    // "xlsx", "xls" or "csv", or none when the user did not confirm.
    static QCoro::Task<std::optional<QString>> getExportFileType(std::shared_ptr<AppT> app);
};
