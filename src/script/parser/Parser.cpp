/*
 * Turns source text into a Unit: declarations are read up to Eof, tokens that start none are
 * stepped over, and the root is tied to its unit.
 */
#include "script/parser/Parser.h"

namespace dart {

const Node* Parser::compilationUnit() {
    Mark m{0, 0};
    if (is(Tok::ScriptTag)) add(Role::Directive, leaf(Kind::ScriptTag));
    while (!is(Tok::Eof)) {
        std::size_t before = pos_;
        topLevel();
        if (pos_ == before) {
            // one token at a time, reporting a run of junk once
            if (before != lastSkipped_ + 1) error("Expected a declaration.");
            lastSkipped_ = pos_;
            next();
        }
    }
    Node* n = finish(m, Kind::CompilationUnit);
    // The root covers the whole source, so text after the last declaration, such as trailing blank
    // lines, falls inside it too.
    n->end = static_cast<std::uint32_t>(unit_.source().size());
    return n;
}

std::shared_ptr<const Unit> parse(QString source, ParseOptions options) {
    auto unit = std::make_shared<Unit>(std::move(source));
    Parser parser(*unit, std::max(8, options.maxDepth));
    const Node* root = parser.compilationUnit();
    const_cast<Node*>(root)->value.unit = unit.get();
    unit->root_ = root;
    std::stable_sort(unit->tooDeep_.begin(), unit->tooDeep_.end());
    return unit;
}

} // namespace dart
