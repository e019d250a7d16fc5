/*
 * Keeps one table for the whole process that numbers distinct names from 1 and turns numbers back
 * into names. A single lock guards both containers, which grow together and never shrink.
 */
#include "script/eval/Symbols.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <deque>
#include <mutex>

namespace script_eval {

namespace {

struct Table {
    std::mutex lock;
    QHash<QString, Symbol> numbers;
    // By number minus one.
    std::deque<QString> names;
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
    // The count before the insertion plus one: the third name gets 3 and lies at names[2]. Both
    // insertions must stay under this same lock, or numbers and positions drift apart.
    const Symbol next = static_cast<Symbol>(t.numbers.size()) + 1;
    t.numbers.insert(name.toString(), next);
    t.names.push_back(name.toString());
    return next;
}

Symbol findName(QStringView name) {
    Table& t = table();
    const std::lock_guard guard(t.lock);
    return t.numbers.value(name.toString(), 0);
}

QString nameOf(Symbol symbol) {
    Table& t = table();
    const std::lock_guard guard(t.lock);
    if (symbol == 0 || symbol > t.names.size()) return QString();
    // A view of the kept text: copies of it take no reference count.
    const QString& name = t.names[symbol - 1];
    return QString::fromRawData(name.constData(), name.size());
}

} // namespace script_eval
