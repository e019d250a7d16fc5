#pragma once
// varnRunTimeLib: the fixed, ordered vocabulary of host functions that every application copies into its own name
// table. Built once on first use, never changed afterwards.
#include "base/Value.h"

#include <QtCore/QString>

#include <vector>

namespace script {

struct HostEntry {
    QString name;
    // A HostFunction (aliases share one), or a constant.
    base::Value value;
};

class HostTable {
public:
    static const HostTable& instance();

    const std::vector<HostEntry>& entries() const noexcept { return entries_; }
    // The entry's value, or nullptr when the name is not in the table.
    const base::Value* find(QStringView name) const;

private:
    HostTable();
    std::vector<HostEntry> entries_;
    base::Map index_;
};

// The table in its order.
inline const std::vector<HostEntry>& varnRunTimeLib() {
    return HostTable::instance().entries();
}

} // namespace script
