/*
 * Turns the scroll widgets' completion callback into a task that a coroutine can await.
 */
#include "engine/EnsureVisible.h"

#include "base/Async.h"
#include "kit/scroll/Scrollable.h"

QCoro::Task<bool> widgetEnsureVisible(kit::BuildContext& context, std::chrono::microseconds duration,
                                      std::optional<kit::Rect> rect) {
    base::Completer<void> done;
    // After a false answer no callback is awaited, since no scroll was started that could complete
    // it.
    if (!kit::Scrollable::ensureVisible(context, duration, rect, [done] { done.complete(); })) co_return false;
    co_await done;
    co_return true;
}
