/*
 * Turns one asynchronous result into rebuilds of a widget subtree. The state subscribes on init
 * and checks again on each widget update; a new subscription starts a detached coroutine that
 * awaits the completer and writes the outcome into the snapshot through setState. State and
 * coroutine share only a small token, whose pointer is cleared on resubscription or dispose, so a
 * coroutine left from an earlier completer ends without touching the state.
 */
#pragma once

#include "base/Async.h"
#include "kit/widgets/Framework.h"

#include <coroutine>
#include <exception>

namespace kit {

enum class ConnectionState { none, waiting, active, done };

// Data and error are independent: after a failure both can be set, since earlier or initial data
// is kept beside the error.
template <class T> struct AsyncSnapshot {
    ConnectionState connectionState = ConnectionState::none;
    std::optional<T> data{};
    std::optional<QString> error{};
    bool hasData() const { return data.has_value(); }
    bool hasError() const { return error.has_value(); }
};

namespace detail {
// A coroutine nobody awaits: it runs to its end on its own and frees itself.
struct Detached {
    struct promise_type {
        Detached get_return_object() { return {}; }
        // The body starts inside the call itself, so `watch` runs up to its first real suspension
        // before `subscribe` goes on.
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
};
} // namespace detail

// Builds from the latest state of a pending result: waiting, then its value or its error. A new completer starts
// over; a result that arrives after the widget left the tree is dropped.
template <class T> class FutureBuilder : public StatefulWidget {
public:
    struct Props {
        KeyRef key{};
        std::optional<base::Completer<T>> future{};
        std::optional<T> initialData{};
        std::function<WidgetRef(BuildContext&, const AsyncSnapshot<T>&)> builder{};
    };
    explicit FutureBuilder(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    std::unique_ptr<State> createState() const override { return std::make_unique<FutureState>(); }

private:
    class FutureState : public StateOf<FutureBuilder<T>> {
    public:
        void initState() override {
            snapshot_.data = this->widget().props.initialData;
            subscribe();
        }
        void didUpdateWidget(const StatefulWidget&) override { subscribe(); }
        void dispose() override { token_->state = nullptr; }
        WidgetRef build(BuildContext& context) override { return this->widget().props.builder(context, snapshot_); }

    private:
        struct Token {
            FutureState* state;
        };
        // Leaves a running subscription alone while the completer is the same, so a mere rebuild
        // of the parent does not fall back to waiting. Otherwise the old token is cut off first;
        // data from before stays in the snapshot while the new result is pending.
        void subscribe() {
            const auto& f = this->widget().props.future;
            if (token_ && f && current_ && sameCompleter(*f)) return;
            if (token_) token_->state = nullptr;
            token_ = std::make_shared<Token>(Token{this});
            current_ = f;
            snapshot_.error.reset();
            snapshot_.connectionState = f ? ConnectionState::waiting : ConnectionState::none;
            if (f) watch(*f, token_);
        }
        bool sameCompleter(const base::Completer<T>& f) const { return f.sameAs(*current_); }
        // Both parameters are taken by value because the coroutine frame can outlive the call; its
        // share of the token keeps that readable after the state is gone.
        static detail::Detached watch(base::Completer<T> future, std::shared_ptr<Token> token) {
            std::optional<T> value;
            std::optional<QString> error;
            try {
                value.emplace(co_await future);
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            } catch (...) {
                error = QStringLiteral("unknown error");
            }
            FutureState* s = token->state;
            if (!s) co_return;
            s->setState([&] {
                s->snapshot_.connectionState = ConnectionState::done;
                if (value) s->snapshot_.data = std::move(value);
                s->snapshot_.error = error;
            });
        }
        AsyncSnapshot<T> snapshot_;
        std::shared_ptr<Token> token_;
        std::optional<base::Completer<T>> current_;
    };
};

} // namespace kit
