#pragma once
// Writes small zip archives for tests, hostile entries included (links, "..", absolute names).
#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <vector>

namespace testsupport {

struct ArchiveEntry {
    QString name;
    QByteArray data{};
    // Non-empty: the entry is a symbolic link to this target.
    QString linkTarget{};
};

void writeZip(const QString& path, const std::vector<ArchiveEntry>& entries);

} // namespace testsupport
