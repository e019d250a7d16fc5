#pragma once
// Names as small numbers: every name that scripts declare or read is interned once, so that finding a variable
// compares numbers instead of texts.
#include <QtCore/QStringView>

#include <cstdint>

namespace dart {
struct Node;
}

namespace script_eval {

using Symbol = std::uint32_t;

// The number of a name, interning it at its first use; never 0.
Symbol internName(QStringView name);
// The number of a name already interned, or 0.
Symbol findName(QStringView name);
// The name of an interned number, empty for 0. Names stay for the program's life, so the text never dangles.
QString nameOf(Symbol symbol);
// The number of an identifier node's name, computed at the node's first use.
inline Symbol nodeSymbol(const dart::Node* node);

} // namespace script_eval

#include "script/parser/Ast.h"

inline script_eval::Symbol script_eval::nodeSymbol(const dart::Node* node) {
    if (!node->symbol) node->symbol = internName(node->source());
    return node->symbol;
}
