#pragma once
// The update archive is outside input: it is read whole and its names checked before anything is taken from it.
#include "host/qoappruntime/ExtractLimits.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace update {

// Reads every entry of the zip archive at `path` to its end. Throws with the reason when the archive is damaged,
// empty, names an entry outside its folder (absolute, "..", links), holds more than `limits` allow, or lacks the
// top-level file `requiredFile`.
void checkArchive(const QString& path, const QString& requiredFile, const qoapp::ExtractLimits& limits = {});
// Checks as above and writes the entries into `folder`, which is created and must not exist yet.
void extractArchive(const QString& path, const QString& requiredFile, const QString& folder,
                    const qoapp::ExtractLimits& limits = {});
// Lower-case hex SHA-256 of a file's content; throws when it cannot be read.
QByteArray sha256OfFile(const QString& path);

} // namespace update
