#include "engine/PageLoad.h"

#include "engine/DataSourceT.h"
#include "engine/RunTimeLib.h"

using namespace Qt::Literals::StringLiterals;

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
    const ScriptArgs given = scriptArgs(figures);
    co_await onLoadPage->invoke(given, nullptr);
}
