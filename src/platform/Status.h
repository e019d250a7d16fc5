#pragma once
// The outcome of a platform call that can fail: the failure carries a message fit to show.
#include <QtCore/QString>

namespace platform {

struct Status {
    bool ok = true;
    QString message;

    static Status success() { return {}; }
    static Status failure(QString message) { return {false, std::move(message)}; }
    explicit operator bool() const { return ok; }
};

} // namespace platform
