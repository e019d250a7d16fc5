#pragma once
// A prompt shown as a blocking overlay above every page: only its own buttons close it, or the page it was shown
// over leaving, and it answers with the cancelled value when it goes away unanswered, so that nobody waits on it
// forever.
#include "base/Async.h"
#include "kit/popup/ToastService.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace kit {
class FocusNode;
}

namespace prompt {

// Runs `onGone` when its view leaves the tree.
kit::WidgetRef lifetime(std::function<void()> onGone, kit::WidgetRef child);

// Asks for the focus of `node` on the next turn after each build, once the node is in the tree.
kit::WidgetRef focusAfterBuild(std::shared_ptr<kit::FocusNode> node, kit::WidgetRef child);

template <class T> using Answer = std::function<void(T)>;

// `closeOnBack`: the back key closes it as its cancel would; otherwise only an answer does (the key goes nowhere).
template <class T>
QCoro::Task<T> show(std::function<kit::WidgetRef(const Answer<T>& answer)> content, T cancelled,
                    bool closeOnBack = true) {
    base::Completer<T> done;
    auto close = std::make_shared<kit::CloseFunc>();
    // The answer comes first: closing may end the overlay at once, which reads as cancelled.
    Answer<T> answer = [done, close](T value) {
        if (done.complete(std::move(value)) && *close) (*close)();
    };
    auto gone = [done, cancelled] { done.complete(cancelled); };
    kit::AnimatedEntryOptions options{
        .contentBuilder = [content, answer, gone](const kit::CloseFunc&) { return lifetime(gone, content(answer)); },
        .passThrough = false,
        .closeOnTapOutside = false,
        .closeOnBack = closeOnBack,
        // A prompt whose page (its application) goes while it waits goes with it, answering cancelled.
        .closeWithRoute = true,
        .onClose = gone};
    *close = kit::ToastService::instance().showAnimated(std::move(options));
    co_return co_await done;
}

} // namespace prompt
