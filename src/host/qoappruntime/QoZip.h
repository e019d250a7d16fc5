#pragma once
// Package archives of web applications. Archives come from outside: an entry that would land outside the
// destination (a "..", an absolute path, a link) is refused, sizes are bounded, and a broken archive changes
// nothing in the destination because entries are first unpacked into a staging folder beside it.
#include "host/qoappruntime/ExtractLimits.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>

namespace qoapp {

// Unpacks `archive` into `destination`, replacing files of the same name and leaving other files in place.
// Throws std::runtime_error with the reason; the destination is then as it was.
void extractFileToDisk(const QString& archive, const QString& destination, const ExtractLimits& limits = {});

// The same on a background worker; the worker's error is raised again here.
QCoro::Task<void> extraZipFile(QString destination, QString archive);

} // namespace qoapp
