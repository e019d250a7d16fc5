/*
 * Passes jumps and animations on to the attached positions and relays their changes to the
 * controller's own listeners. A position's offset is kept as it detaches, and the next one created
 * starts there.
 */
#include "kit/scroll/ScrollController.h"

#include <algorithm>

namespace kit {

ScrollController::~ScrollController() {
    // Each detach() shortens the list, which ends the loop, and removes a listener that captures
    // this controller.
    while (!positions_.empty())
        detach(positions_.back());
}

double ScrollController::offset() const {
    return positions_.empty() ? startOffset() : positions_.front()->pixels();
}

void ScrollController::jumpTo(double value) {
    // Iterates over a copy, so that a listener attaching or detaching positions during the jump
    // cannot invalidate the loop.
    for (ScrollPosition* p : std::vector(positions_))
        p->jumpTo(value);
}

void ScrollController::animateTo(double to, Duration duration, CurveRef curve) {
    for (ScrollPosition* p : std::vector(positions_))
        p->animateTo(to, duration, curve);
}

std::unique_ptr<ScrollPosition> ScrollController::createScrollPosition(ScrollPhysicsRef physics,
                                                                       ScrollContext* context) {
    return std::make_unique<ScrollPosition>(std::move(physics), context, startOffset());
}

void ScrollController::attach(ScrollPosition* position) {
    // A second listener for the same position would notify twice per move.
    if (std::find(positions_.begin(), positions_.end(), position) != positions_.end()) return;
    positions_.push_back(position);
    // Ids stay parallel to positions_, index for index; detach() relies on it.
    listenerIds_.push_back(position->addListener([this] { notifyListeners(); }));
}

void ScrollController::detach(ScrollPosition* position) {
    auto it = std::find(positions_.begin(), positions_.end(), position);
    if (it == positions_.end()) return;
    const auto at = size_t(it - positions_.begin());
    position->removeListener(listenerIds_[at]);
    if (keepScrollOffset_) kept_ = position->pixels();
    positions_.erase(it);
    listenerIds_.erase(listenerIds_.begin() + long(at));
}

} // namespace kit
