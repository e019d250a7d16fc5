// Placing a tree from a flat record list scans the list once per placed node; a check tap that runs up and
// down touches one subtree and one ancestor line.
#include "component/middleWidget/TreeViewModel.h"

#include <benchmark/benchmark.h>

namespace {

// Records of a tree with `fanout` children under each node, in breadth-first order.
tree_view::TreeSettings treeRecords(std::int64_t count, std::int64_t fanout) {
    std::vector<base::Value> records;
    for (std::int64_t id = 1; id <= count; ++id) {
        auto m = base::Ref<base::Map>(new base::Map);
        m->insert(base::Value(QStringLiteral("id")), base::Value(id));
        m->insert(base::Value(QStringLiteral("parent_id")), base::Value(id == 1 ? 0 : (id - 2) / fanout + 1));
        records.push_back(base::Value(m));
    }
    return {.listData = base::Value::list(std::move(records)), .flags = 0x01 | 0x10 | 0x20 | 0x40};
}

void BM_TreePlace(benchmark::State& state) {
    const tree_view::TreeSettings s = treeRecords(state.range(0), 4);
    for (auto _ : state) {
        tree_view::TreeModel m;
        m.build(s, true);
        benchmark::DoNotOptimize(m.rows().size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TreePlace)->RangeMultiplier(4)->Range(64, 4096)->Complexity();

void BM_TreeCheckTopNode(benchmark::State& state) {
    const tree_view::TreeSettings s = treeRecords(state.range(0), 4);
    tree_view::TreeModel m;
    m.build(s, true);
    for (auto _ : state)
        m.toggleCheck(*m.top().front(), s.flags);
}
BENCHMARK(BM_TreeCheckTopNode)->Range(64, 4096);

} // namespace
