/*
 * Builds a pull-to-refresh view and ties its pull gesture to the script event "onRefresh". build()
 * hands the view a callback that finds the bound function at pull time and passes a coroutine
 * running it to TqNorm::spawn. The view's own `done` callback travels along that path and is
 * called once the run ends, or at once when there is nothing to run.
 */
#include "component/widget/RefreshIndicatorT.h"

#include "kit/material/RefreshIndicator.h"
#include "norm/TqNorm.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Waits for the whole run; the spinner goes however the run ends.
QCoro::Task<void> awaitRefreshRun(base::Ref<ScriptFunction> fn, std::function<void()> done) {
    // Calling `done` from a destructor covers a normal return and a thrown script error alike; a
    // plain call after the co_await would be skipped by an exception.
    struct Finally {
        std::function<void()> done;
        ~Finally() { done(); }
    } finally{std::move(done)};
    // A named local lives in the coroutine frame, so the arguments stay valid while the run is
    // suspended.
    const ScriptArgs blanks = scriptArgs();
    co_await fn->invoke(blanks, nullptr);
}

} // namespace

RefreshIndicatorT::RefreshIndicatorT()
    : Descriptor(u"下拉刷新"_s, u"RefreshIndicatorT"_s, u"child"_s) {}

KeyTable<RefreshIndicatorT> RefreshIndicatorT::describe() {
    using R = RefreshIndicatorT;
    return KeyTable<R>()
        .alias()
        .slot(u"child"_s, &R::child)
        .prop<CastDouble>(u"displacement"_s, &R::displacement)
        .event(u"onRefresh"_s)
        .prop(u"color"_s, &R::color)
        .prop(u"backgroundColor"_s, &R::backgroundColor)
        .prop(u"semanticsLabel"_s, &R::semanticsLabel)
        .prop(u"semanticsValue"_s, &R::semanticsValue)
        .prop<CastDouble>(u"strokeWidth"_s, &R::strokeWidth);
}

kit::WidgetRef RefreshIndicatorT::build() {
    // The view keeps the callback, so a strong pointer in it would hold the component alive for as
    // long as the view.
    std::weak_ptr<Component> weak = weak_from_this();
    // A document without the measures takes the palette's.
    return kit::make<kit::RefreshIndicator>(
        {.displacement = displacement.value_or(40.0),
         .color = color,
         .backgroundColor = backgroundColor,
         .strokeWidth = strokeWidth.value_or(2.0),
         .semanticsLabel = semanticsLabel,
         .semanticsValue = semanticsValue,
         .onRefresh =
             [weak](std::function<void()> done) {
                 // Looked up now, so that a function bound after the last build is used.
                 const std::shared_ptr<Component> self = weak.lock();
                 base::Ref<ScriptFunction> fn = self ? componentGetEventMethod(self.get(), u"onRefresh"_s) : nullptr;
                 // A component that is gone and an event without a function both end here; without
                 // this call the view would never hear that the refresh is over.
                 if (!fn) {
                     done();
                     return;
                 }
                 TqNorm::spawn(awaitRefreshRun(std::move(fn), std::move(done)));
             },
         .child = layout_family::orEmptyBox(layout_family::childView(child, this))});
}
