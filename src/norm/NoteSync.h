#pragma once
// The background request channel: a request becomes a message for a background worker, and its answer is paired
// with it by id. No worker serves the channel unless one installs a sender.
#include "base/Value.h"
#include "norm/FuturePack.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

struct IsolateMethodHttpRequest {
    std::optional<QString> type;
    QString path;
    base::Value data;

    // {"type", "path", "data", "_type"}.
    base::Value toJson() const;
};

class NoteSync {
public:
    using Sender = std::function<void(std::int64_t id, const base::Value& message)>;

    // Waits for the worker's answer; fails with FuturePackTimeout after 60 seconds without one.
    static QCoro::Task<base::Value> httpRequest(QString path, base::Value data);
    // Registers one message with the channel's pack and waits for its answer.
    static QCoro::Task<base::Value> sendDataToIsolate(base::Value message);

    // The hand-over to a worker; none by default, so messages go nowhere.
    static void setSender(Sender sender);
    // A worker's answer to the message of `id`; dropped when that request has already timed out.
    static bool answer(std::int64_t id, base::Value value);
    static FuturePack<base::Value>& pack();
};
