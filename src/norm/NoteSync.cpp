/*
 * Passes requests as messages to a background worker and resumes the caller when the answer with
 * the same id arrives. httpRequest() wraps path and data, sendDataToIsolate() registers the
 * message with the shared pack, and answer() completes it there.
 */
#include "norm/NoteSync.h"

using namespace Qt::Literals::StringLiterals;

namespace {
NoteSync::Sender& sender() {
    static NoteSync::Sender s;
    return s;
}
} // namespace

base::Value IsolateMethodHttpRequest::toJson() const {
    // An unset type is written as null, so the key is present either way.
    return base::Value::map({{u"type"_s, type ? base::Value(*type) : base::Value()},
                             {u"path"_s, path},
                             {u"data"_s, data},
                             {u"_type"_s, u"IsolateMethodHttpRequest"_s}});
}

// One pack serves both sending and answering; an id means something only within it.
FuturePack<base::Value>& NoteSync::pack() {
    static FuturePack<base::Value> fpMainRequest({.timeOutSecond = 60});
    return fpMainRequest;
}

QCoro::Task<base::Value> NoteSync::httpRequest(QString path, base::Value data) {
    IsolateMethodHttpRequest message;
    message.path = std::move(path);
    message.data = std::move(data);
    QCoro::Task<base::Value> sending = sendDataToIsolate(message.toJson());
    co_return co_await std::move(sending);
}

QCoro::Task<base::Value> NoteSync::sendDataToIsolate(base::Value message) {
    // Named, not temporaries of the co_await: GCC 12 destroys such temporaries twice, which frees the message
    // while the worker still holds it.
    const std::function<void(std::int64_t)> send = [message](std::int64_t id) {
        // The sender is looked up when the message goes out. With none installed the request
        // simply waits until its timeout.
        if (sender()) sender()(id, message);
    };
    QCoro::Task<base::Value> waiting = pack().request(send);
    co_return co_await std::move(waiting);
}

void NoteSync::setSender(Sender s) {
    sender() = std::move(s);
}

bool NoteSync::answer(std::int64_t id, base::Value value) {
    return pack().answer(id, std::move(value));
}
