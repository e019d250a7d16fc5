/*
 * Rebuilds a widget whenever a broadcast stream delivers a value, an error or its end. The state
 * keeps one snapshot and one subscription: subscribe() sets the snapshot up for the current
 * stream, the stream's callbacks change it through setState, and build passes it to the caller's
 * builder.
 */
#pragma once

#include "kit/foundation/Stream.h"
#include "kit/widgets/FutureBuilder.h"

namespace kit {

// Builds from the latest event of a stream: waiting until a value or error comes, active while it flows, done once
// it closes. A stream that already holds a value starts from it. Another stream starts over.
template <class T> class StreamBuilder : public StatefulWidget {
public:
    struct Props {
        KeyRef key{};
        std::shared_ptr<Broadcast<T>> stream{};
        std::optional<T> initialData{};
        std::function<WidgetRef(BuildContext&, const AsyncSnapshot<T>&)> builder{};
    };
    explicit StreamBuilder(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    std::unique_ptr<State> createState() const override { return std::make_unique<StreamState>(); }

private:
    class StreamState : public StateOf<StreamBuilder<T>> {
    public:
        void initState() override {
            // Applied once, before subscribe(), so that a value the stream already holds replaces
            // it.
            snapshot_.data = this->widget().props.initialData;
            subscribe();
        }
        void didUpdateWidget(const StatefulWidget&) override {
            // Compares pointers: a parent rebuild that passes the same stream keeps the
            // subscription and the snapshot.
            if (this->widget().props.stream != current_) subscribe();
        }
        // The callbacks capture this, so they must not outlive the state.
        void dispose() override { subscription_.cancel(); }
        WidgetRef build(BuildContext& context) override { return this->widget().props.builder(context, snapshot_); }

    private:
        void subscribe() {
            // Also runs on the first call, when there is no subscription yet.
            subscription_.cancel();
            current_ = this->widget().props.stream;
            // Only the error is cleared. Data stays, so the initial value or the last one from the
            // previous stream remains visible while waiting.
            snapshot_.error.reset();
            if (!current_) {
                snapshot_.connectionState = ConnectionState::none;
                return;
            }
            snapshot_.connectionState = ConnectionState::waiting;
            // With initialData 0 and a stream already holding 5, the snapshot starts as active
            // with 5 and skips waiting.
            if (current_->latest()) {
                snapshot_.data = current_->latest();
                snapshot_.connectionState = ConnectionState::active;
            }
            subscription_ = current_->listen({
                .onData =
                    [this](const T& v) {
                        change(ConnectionState::active, [&] {
                            snapshot_.data = v;
                            snapshot_.error.reset();
                        });
                    },
                .onError = [this](const QString& e) { change(ConnectionState::active, [&] { snapshot_.error = e; }); },
                .onDone = [this] { change(ConnectionState::done, [] {}); },
            });
        }
        // Data and state change inside one setState. An error keeps the last data beside it, the
        // next value clears that error, and closing keeps both as they were.
        template <class F> void change(ConnectionState state, const F& apply) {
            this->setState([&] {
                apply();
                snapshot_.connectionState = state;
            });
        }
        AsyncSnapshot<T> snapshot_;
        std::shared_ptr<Broadcast<T>> current_;
        StreamSubscription subscription_;
    };
};

} // namespace kit
