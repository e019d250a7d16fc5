/*
 * Translates paging figures between the names an owner uses and the engine's own, and starts the
 * load. A request is filled by insertPageFigures and sent by requestPage; readPageFigures then
 * takes the figures from the answer. Tickets are not checked here, so callers must do that before
 * they use an answer.
 */
#include "engine/PageLoad.h"

#include "engine/DataSourceT.h"
#include "engine/RunTimeLib.h"

#include "base/TextForm.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

const base::Map& defaultPageNexus() {
    // Built once on first use and kept for the rest of the program, so the returned reference
    // stays valid.
    static const base::Value names = base::Value::map({{u"dataList"_s, u"data"_s},
                                                       {u"currentPage"_s, u"current_page"_s},
                                                       {u"maxPage"_s, u"last_page"_s},
                                                       {u"pageRowNum"_s, u"per_page"_s},
                                                       {u"total"_s, u"total"_s}});
    return *names.asMap();
}

QString pageNexusName(const base::Value& keyNexus, const QString& figure) {
    const base::Value name = keyNexus.isMap() ? keyNexus.asMap()->value(figure) : base::Value();
    // An empty name, or one that is not a string, counts as not given.
    if (name.isString() && !name.toString().isEmpty()) return name.toString();
    return defaultPageNexus().value(figure).toString();
}

PageFigures readPageFigures(const base::Value& answer, const base::Value& keyNexus, const PageFigures& previous,
                            std::int64_t page, AbsentFigure rule) {
    const base::Map* map = answer.asMap();
    // A figure that parses as a whole number wins, even when sent as text. Otherwise the rule
    // decides: when page 3 was asked for and no figures came, keepsPrevious gives currentPage 3
    // and the earlier maxPage, while becomesOne gives 1 for both.
    const auto read = [&](const QString& figure, const std::optional<std::int64_t>& before,
                          std::optional<std::int64_t> absent) -> std::optional<std::int64_t> {
        const base::Value v = map ? map->value(pageNexusName(keyNexus, figure)) : base::Value();
        if (auto n = v.isNull() ? std::nullopt : base::intTryParse(base::textForm(v))) return n;
        return rule == AbsentFigure::becomesOne ? std::optional<std::int64_t>(1) : absent ? absent : before;
    };
    // Only the current page has a substitute of its own, and it is at least 1, so a request for
    // page 0 is recorded as page 1.
    return {.currentPage = read(u"currentPage"_s, previous.currentPage, std::max<std::int64_t>(page, 1)),
            .maxPage = read(u"maxPage"_s, previous.maxPage, std::nullopt),
            .pageRowNum = read(u"pageRowNum"_s, previous.pageRowNum, std::nullopt),
            .total = read(u"total"_s, previous.total, std::nullopt)};
}

void insertPageFigures(base::Map& sent, const PageNexus& nexus, std::int64_t page, std::int64_t rows) {
    sent.insert(nexus(u"currentPage"_s), base::Value(page));
    sent.insert(nexus(u"pageRowNum"_s), base::Value(rows));
}

QCoro::Task<bool> requestPage(std::shared_ptr<DataSourceT> source, base::Ref<base::Map> sent) {
    DataSourceRequestArgs args;
    args.params = base::Value(std::move(sent));
    const bool ok = co_await DataSourceT::request(std::move(source), std::move(args));
    co_return ok;
}

QCoro::Task<void> loadPageByEvent(base::Ref<ScriptFunction> onLoadPage, std::vector<base::Value> figures) {
    if (!onLoadPage) co_return;
    // figures is a by-value parameter and so lives in the coroutine until the script has finished.
    const ScriptArgs given = scriptArgs(figures);
    co_await onLoadPage->invoke(given, nullptr);
}
