#pragma once
// The paging protocol that the repeating list and the report table share: each load takes a ticket, so that an
// answer that a newer load overtook is dropped; the page and its size go to the data source under the owner's
// nexus names; without a data source the owner's onLoadPage event gets the page's figures instead.
#include "base/Ref.h"
#include "base/Value.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class DataSourceT;
class ScriptFunction;

// The loads of one owner, newest last.
class PageLoads {
public:
    // Starts a load: its ticket is the newest until the next load starts.
    std::uint64_t start() { return ++latest_; }
    bool isNewest(std::uint64_t ticket) const { return ticket == latest_; }

private:
    std::uint64_t latest_ = 0;
};

// The names the owner's request and answer give the paging figures ("currentPage", "pageRowNum" ...).
using PageNexus = std::function<QString(const QString& figure)>;

// Puts the page asked for and its size into a request under their nexus names.
void insertPageFigures(base::Map& sent, const PageNexus& nexus, std::int64_t page, std::int64_t rows);

// Sends a page request through the data source; true when it answered.
QCoro::Task<bool> requestPage(std::shared_ptr<DataSourceT> source, base::Ref<base::Map> sent);

// Without a data source: the owner's onLoadPage event, when bound, with the page's figures.
QCoro::Task<void> loadPageByEvent(base::Ref<ScriptFunction> onLoadPage, std::vector<base::Value> figures);
