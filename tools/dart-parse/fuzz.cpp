// libFuzzer entry: any bytes, read as UTF-8, must parse to a consistent tree without crashing.

#include "script/parser/Ast.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(const dart::Node* n, std::uint32_t size) {
    if (n->begin > n->end || n->end > size) std::abort();
    for (const dart::Node* c : n->all()) {
        if (c->parent != n || c->begin < n->begin || c->end > n->end) std::abort();
        check(c, size);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto unit = dart::parse(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    check(unit->root(), static_cast<std::uint32_t>(unit->source().size()));
    return 0;
}
