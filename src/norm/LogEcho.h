#pragma once
// Follows the in-app log for a terminal: from each list the log hands its listeners (newest first, a line logged
// again in a row counted on its entry), the lines logged since the list before, oldest first.
#include "norm/Log.h"

#include <QtCore/QStringList>

#include <vector>

class LogEcho {
public:
    QStringList fresh(const std::vector<Log>& list);

private:
    QString text_;
    std::int64_t num_ = 0;
    std::int64_t time_ = -1;
};
