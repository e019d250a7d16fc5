#include "kit/navigation/BackKey.h"

#include "kit/widgets/Binding.h"

#include <algorithm>

namespace kit {

BackKeyDispatcher::BackKeyDispatcher(ViewBinding& binding, std::shared_ptr<const GlobalKey<NavigatorState>> navigator,
                                     std::vector<int> keys)
    : binding_(binding) {
    handler_ = binding_.addKeyHandler([navigator, keys](const KeyEvent& e) {
        if (e.type != KeyEventType::down || std::find(keys.begin(), keys.end(), e.key) == keys.end()) return false;
        NavigatorState* n = navigator->currentState();
        if (!n) return false;
        (void)n->handleBack();
        return true;
    });
}

BackKeyDispatcher::~BackKeyDispatcher() {
    binding_.removeKeyHandler(handler_);
}

} // namespace kit
