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
#include <optional>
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

// The paging names by default: rows under "data", figures under "current_page", "last_page", "per_page", "total".
const base::Map& defaultPageNexus();
// The name that an owner's keyNexus map gives a paging entry, else its default name.
QString pageNexusName(const base::Value& keyNexus, const QString& figure);

// The figures of a page answer.
struct PageFigures {
    std::optional<std::int64_t> currentPage;
    std::optional<std::int64_t> maxPage;
    std::optional<std::int64_t> pageRowNum;
    std::optional<std::int64_t> total;
};

// How an owner reads a figure that its answer lacks (or gives as no whole number).
enum class AbsentFigure {
    // 1, as the report table counts pages.
    becomesOne,
    // The repeating list keeps what it had, and the page that came in is the current page: an answer without
    // figures must not make load-more ask for (and append) a page twice.
    keepsPrevious,
};

// The figures after an answer (the data source's data) to the page `page` asked for.
PageFigures readPageFigures(const base::Value& answer, const base::Value& keyNexus, const PageFigures& previous,
                            std::int64_t page, AbsentFigure rule);

// Puts the page asked for and its size into a request under their nexus names.
void insertPageFigures(base::Map& sent, const PageNexus& nexus, std::int64_t page, std::int64_t rows);

// Sends a page request through the data source; true when it answered.
QCoro::Task<bool> requestPage(std::shared_ptr<DataSourceT> source, base::Ref<base::Map> sent);

// Without a data source: the owner's onLoadPage event, when bound, with the page's figures.
QCoro::Task<void> loadPageByEvent(base::Ref<ScriptFunction> onLoadPage, std::vector<base::Value> figures);
