// libFuzzer entry: any bytes, read as UTF-8, must parse to a consistent tree without crashing.

#include "script/parser/Ast.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// A walk with a list of its own: chains make trees as deep as they are long.
void check(const dart::Unit& unit) {
    const auto size = static_cast<std::uint32_t>(unit.source().size());
    std::vector<const dart::Node*> todo{unit.root()};
    while (!todo.empty()) {
        const dart::Node* n = todo.back();
        todo.pop_back();
        if (n->begin > n->end || n->end > size) std::abort();
        for (const dart::Node* c : n->all()) {
            if (c->parent != n || c->begin < n->begin || c->end > n->end) std::abort();
            todo.push_back(c);
        }
    }
    // Places where nesting went too deep lie in the source, in order.
    std::uint32_t last = 0;
    for (const dart::TooDeep& at : unit.tooDeep()) {
        if (at.offset > size || at.offset < last) std::abort();
        last = at.offset;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto unit = dart::parse(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    check(*unit);
    return 0;
}
