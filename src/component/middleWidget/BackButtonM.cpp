/*
 * Builds a back button and decides on each press where going back leads. A given press function
 * takes over completely. Without one, a living component leads to its application, whose own
 * navigator is tried before the enclosing one, and otherwise the nearest navigator is asked to
 * pop.
 */
#include "component/middleWidget/BackButtonM.h"

#include "engine/AppT.h"
#include "engine/ComponentTree.h"
#include "kit/material/Buttons.h"
#include "kit/navigation/Localizations.h"
#include "kit/navigation/Navigator.h"
#include "kit/widgets/Icon.h"
#include "norm/TqNorm.h"

namespace {

// The pointer is a parameter, so the coroutine keeps its own copy after the press handler has
// returned.
QCoro::Task<void> backButtonMaybePop(kit::NavigatorState* navigator) {
    co_await navigator->maybePop();
}

// The application's own navigator pops its page, else the one that holds the application closes it; the page
// is not asked.
void backButtonPagePop(AppT& app) {
    kit::NavigatorState* own = app.navigatorKey ? app.navigatorKey->currentState() : nullptr;
    kit::NavigatorState* enclosing = app.rootContext ? kit::Navigator::maybeOf(*app.rootContext) : nullptr;
    // The first navigator that can pop does so and ends the search, so one press closes at most
    // one page.
    for (kit::NavigatorState* navigator : {own, enclosing})
        if (navigator && navigator->canPop()) {
            navigator->pop();
            return;
        }
}

} // namespace

BackButtonM::BackButtonM(std::function<void()> onPressed, std::weak_ptr<Component> component)
    : onPressed(std::move(onPressed))
    , component(std::move(component)) {}

kit::WidgetRef BackButtonM::build(kit::BuildContext& context) const {
    kit::BuildContext* at = &context;
    // Always enabled: with nothing bound the button goes back by itself.
    auto press = [at, onPressed = onPressed, component = component] {
        if (onPressed) {
            onPressed();
            return;
        }
        // A component that has gone counts the same as none given.
        const std::shared_ptr<Component> owner = component.lock();
        if (!owner) {
            if (kit::NavigatorState* navigator = kit::Navigator::maybeOf(*at))
                TqNorm::spawn(backButtonMaybePop(navigator));
            return;
        }
        // When the lookup yields no AppT, the press does nothing.
        if (auto* app = dynamic_cast<AppT*>(componentGetAppOrPage(owner.get()))) backButtonPagePop(*app);
    };
    return kit::make<kit::IconButton>({.tooltip = kit::KitLocalizations::of(context).backButtonTooltip,
                                       .onPressed = std::move(press),
                                       .icon = kit::make<kit::Icon>({.icon = kit::IconData::material(0xe5c4)})});
}
