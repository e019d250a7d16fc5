#include "script/eval/Symbols.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <mutex>

namespace script_eval {

namespace {

struct Table {
    std::mutex lock;
    QHash<QString, Symbol> numbers;
};

Table& table() {
    static Table t;
    return t;
}

} // namespace

Symbol internName(QStringView name) {
    Table& t = table();
    const std::lock_guard guard(t.lock);
    auto it = t.numbers.constFind(name.toString());
    if (it != t.numbers.constEnd()) return *it;
    const Symbol next = static_cast<Symbol>(t.numbers.size()) + 1;
    t.numbers.insert(name.toString(), next);
    return next;
}

Symbol findName(QStringView name) {
    Table& t = table();
    const std::lock_guard guard(t.lock);
    return t.numbers.value(name.toString(), 0);
}

} // namespace script_eval
