#pragma once

#include "base/Clock.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kit {

class StreamSubscription;

// A broadcast stream of values: every listener gets each value, error and the close sent after it listened.
// The latest value is kept, so a late listener can start from it. A synchronous stream delivers inside add();
// a deferred one delivers in a later turn of the event loop, in order, to those listening when the event was
// added and still listening then.
template <class T> class Broadcast : public std::enable_shared_from_this<Broadcast<T>> {
public:
    struct Handlers {
        std::function<void(const T&)> onData{};
        std::function<void(const QString&)> onError{};
        std::function<void()> onDone{};
    };

    static std::shared_ptr<Broadcast<T>> create() { return std::shared_ptr<Broadcast<T>>(new Broadcast<T>()); }
    static std::shared_ptr<Broadcast<T>> createDeferred() {
        auto stream = create();
        stream->deferred_ = true;
        return stream;
    }

    // Values and errors after close() are dropped.
    void add(T value) {
        if (closed_) return;
        latest_ = std::move(value);
        emit([value = *latest_](const Handlers& h) {
            if (h.onData) h.onData(value);
        });
    }
    void addError(const QString& error) {
        if (closed_) return;
        emit([error](const Handlers& h) {
            if (h.onError) h.onError(error);
        });
    }
    void close() {
        if (closed_) return;
        closed_ = true;
        emit([](const Handlers& h) {
            if (h.onDone) h.onDone();
        });
        // A deferred stream lets go of its listeners once the close has reached them.
        if (!deferred_) listeners_.clear();
    }
    bool isDeferred() const { return deferred_; }

    StreamSubscription listen(Handlers handlers);
    const std::optional<T>& latest() const { return latest_; }
    bool isClosed() const { return closed_; }
    bool hasListeners() const { return !listeners_.empty(); }

private:
    Broadcast() = default;
    struct Entry {
        int id{};
        std::shared_ptr<Handlers> handlers{};
    };
    // Listeners added while sending wait for the next event; those cancelled meanwhile get nothing more.
    template <class F> void emit(F send) {
        std::vector<Entry> now = listeners_;
        if (!deferred_) return deliver(now, send);
        pending_.push_back(
            [now = std::move(now), send = std::move(send)](Broadcast<T>& self) { self.deliver(now, send); });
        if (flushScheduled_) return;
        flushScheduled_ = true;
        std::weak_ptr<Broadcast<T>> weak = this->shared_from_this();
        base::currentClock().post([weak] {
            if (auto self = weak.lock()) self->flush();
        });
    }
    template <class F> void deliver(const std::vector<Entry>& to, const F& send) {
        for (const Entry& e : to)
            if (isListening(e.id)) send(*e.handlers);
    }
    void flush() {
        flushScheduled_ = false;
        auto batch = std::move(pending_);
        pending_.clear();
        for (auto& event : batch)
            event(*this);
        if (closed_ && pending_.empty()) listeners_.clear();
    }
    bool isListening(int id) const {
        for (const Entry& e : listeners_)
            if (e.id == id) return true;
        return false;
    }
    void cancel(int id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }

    friend class StreamSubscription;
    std::vector<Entry> listeners_{};
    std::optional<T> latest_{};
    bool closed_ = false;
    bool deferred_ = false;
    bool flushScheduled_ = false;
    std::vector<std::function<void(Broadcast<T>&)>> pending_{};
    int nextId_ = 1;
};

// Ends a listen() when cancelled or destroyed; outliving the stream is harmless.
class StreamSubscription {
public:
    StreamSubscription() = default;
    explicit StreamSubscription(std::function<void()> cancel)
        : cancel_(std::move(cancel)) {}
    ~StreamSubscription() { cancel(); }
    StreamSubscription(StreamSubscription&& o) noexcept
        : cancel_(std::exchange(o.cancel_, {})) {}
    StreamSubscription& operator=(StreamSubscription&& o) noexcept {
        if (this != &o) {
            cancel();
            cancel_ = std::exchange(o.cancel_, {});
        }
        return *this;
    }
    StreamSubscription(const StreamSubscription&) = delete;
    StreamSubscription& operator=(const StreamSubscription&) = delete;

    void cancel() {
        if (auto c = std::exchange(cancel_, {})) c();
    }
    bool active() const { return bool(cancel_); }

private:
    std::function<void()> cancel_{};
};

template <class T> StreamSubscription Broadcast<T>::listen(Handlers handlers) {
    if (closed_) {
        if (handlers.onDone) handlers.onDone();
        return {};
    }
    const int id = nextId_++;
    listeners_.push_back({id, std::make_shared<Handlers>(std::move(handlers))});
    std::weak_ptr<Broadcast<T>> self = this->shared_from_this();
    return StreamSubscription([self, id] {
        if (auto s = self.lock()) s->cancel(id);
    });
}

} // namespace kit
