#pragma once
// The addresses and bodies of the data export, derived from the data source's evaluated address
// origin/A/B/C?query.
#include "base/Value.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace data_down {

struct ExportAddress {
    // Scheme, host and port, as "https://host:port"; empty for a path on the API host.
    QString origin;
    // The three path segments as the address spells them (still percent-encoded).
    QStringList segments;
    // The query's entries, decoded, in order; a repeated name keeps its first place and its last value.
    base::Value query = base::Value::map();

    // The decoded segment i.
    QString segment(int i) const;
    // The decoded last segment: the export kind (C).
    QString kind() const { return segment(2); }
    base::Value queryValue(const QString& name) const;
};

// An absolute http(s) address, or a path from the root of the API host, with exactly three path segments; none
// for anything else.
std::optional<ExportAddress> parseExportAddress(const QString& text);

inline constexpr const char* kStatementExp = "statement_exp";

// The table export: where it goes, what it sends, and where the answer's file key is fetched.
QString tableExportUrl(const ExportAddress& a);
base::Value tableExportBody(const ExportAddress& a, const base::Value& condition, const QString& fix);
QString excelDownloadUrl(const ExportAddress& a, const QString& key);

// The list export: the support query (sent as query entries) and the download-link request.
QString listSupportUrl(const ExportAddress& a);
base::Value listSupportQuery(const ExportAddress& a);
QString listDownloadUrl(const ExportAddress& a);
// The body up to the options: query entries, then the condition.
base::Value listDownloadStart(const ExportAddress& a, const base::Value& condition);
// The options' keys and values, in list order.
void addExportOptions(base::Value& body, const base::Value& options);
void addListDownloadEnd(base::Value& body, const ExportAddress& a, const base::Value& supportId, const QString& fix);

// A value 0 takes the option's default.
void settleExportOption(base::Map& option);

// Only web addresses leave for the browser.
bool isWebAddress(const QString& text);

} // namespace data_down
