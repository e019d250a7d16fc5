/*
 * Listens for unclaimed key presses as long as the dispatcher lives, and turns each press of a
 * chosen key into one back step.
 */
#include "kit/navigation/BackKey.h"

#include "kit/widgets/Binding.h"

#include <algorithm>

namespace kit {

BackKeyDispatcher::BackKeyDispatcher(ViewBinding& binding, std::shared_ptr<const GlobalKey<NavigatorState>> navigator,
                                     std::function<bool()> dismissPopup, std::vector<int> keys)
    : binding_(binding) {
    handler_ = binding_.addFallbackKeyHandler([navigator, dismissPopup, keys](const KeyEvent& e) {
        // A held key repeats: one press is one step back.
        if (std::find(keys.begin(), keys.end(), e.key) == keys.end()) return false;
        if (e.type != KeyEventType::down) return e.type == KeyEventType::repeat;
        if (dismissPopup && dismissPopup()) return true;
        NavigatorState* n = navigator->currentState();
        // Without a navigator the key stays unhandled; with one it counts as handled, whatever
        // handleBack answers.
        if (!n) return false;
        (void)n->handleBack();
        return true;
    });
}

BackKeyDispatcher::~BackKeyDispatcher() {
    binding_.removeKeyHandler(handler_);
}

} // namespace kit
