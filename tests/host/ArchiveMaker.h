#pragma once
// Writes small files and zip archives for tests, hostile entries included (links, "..", absolute names).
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
// Creates the file with its folders; a failure fails the test.
void writeFile(const QString& path, const QByteArray& data);

} // namespace testsupport
