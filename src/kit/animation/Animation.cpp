/*
 * Tells listeners about status changes and derives animations from a parent: run backwards, put
 * through a curve, or switched from one parent to another. The derived ones compute their value
 * from the parent when asked. ReverseAnimation and CurvedAnimation register listeners with the
 * parent itself, while SwitchableAnimation keeps its own and relays to them, so they survive a
 * change of parent.
 */
#include "kit/animation/Animation.h"

#include <algorithm>

namespace kit {

StatusListeners::~StatusListeners() {
    if (destroyed_) *destroyed_ = true;
}

int StatusListeners::add(AnimationStatusListener listener) {
    const int id = nextId_++;
    entries_.emplace_back(id, std::make_shared<AnimationStatusListener>(std::move(listener)));
    return id;
}

void StatusListeners::remove(int id) {
    std::erase_if(entries_, [id](const auto& e) { return e.first == id; });
}

void StatusListeners::notify(AnimationStatus status) {
    if (entries_.empty()) return;
    // A copy, so that listeners may add or remove listeners while it runs.
    const auto snapshot = entries_;
    // Lives on the stack, since a listener may destroy this object and its members with it. A
    // nested notify puts its own flag in destroyed_ and restores this one at its normal end.
    bool destroyed = false;
    bool* const outer = destroyed_;
    destroyed_ = &destroyed;
    for (const auto& [id, fn] : snapshot) {
        const bool stillThere =
            std::any_of(entries_.begin(), entries_.end(), [id = id](const auto& e) { return e.first == id; });
        if (!stillThere) continue;
        (*fn)(status);
        if (destroyed) {
            // Gone: tell an enclosing loop on these listeners, which must stop as well.
            if (outer) *outer = true;
            return;
        }
    }
    destroyed_ = outer;
}

AnimationStatus ReverseAnimation::reversed(AnimationStatus s) {
    switch (s) {
    case AnimationStatus::forward:
        return AnimationStatus::reverse;
    case AnimationStatus::reverse:
        return AnimationStatus::forward;
    case AnimationStatus::completed:
        return AnimationStatus::dismissed;
    case AnimationStatus::dismissed:
        return AnimationStatus::completed;
    }
    return s;
}

// The id comes from the parent, which is why removeStatusListener can hand it on unchanged.
int ReverseAnimation::addStatusListener(AnimationStatusListener listener) {
    return parent_->addStatusListener([listener = std::move(listener)](AnimationStatus s) { listener(reversed(s)); });
}

CurvedAnimation::CurvedAnimation(AnimationRef<double> parent, CurveRef curve, CurveRef reverseCurve)
    : ProxyOfParent<double>(parent)
    , source_(std::move(parent))
    , curve_(curve ? std::move(curve) : Curves::linear)
    , reverseCurve_(std::move(reverseCurve)) {
    const auto follow = [this](AnimationStatus s) {
        if (s == AnimationStatus::dismissed || s == AnimationStatus::completed)
            direction_.reset();
        else if (!direction_)
            direction_ = s;
    };
    // Seeds the direction for a parent that is already running, whose start the listener would
    // miss.
    follow(source_->status());
    statusListener_ = source_->addStatusListener(follow);
}

// The listener captures this, so it must not stay behind in a parent that others still hold.
CurvedAnimation::~CurvedAnimation() {
    source_->removeStatusListener(statusListener_);
}

double CurvedAnimation::value() const {
    const bool backwards = reverseCurve_ && direction_ == AnimationStatus::reverse;
    const double t = source_->value();
    return (backwards ? reverseCurve_ : curve_)->transform(t);
}

SwitchableAnimation::~SwitchableAnimation() {
    detach();
}

void SwitchableAnimation::detach() {
    if (!parent_) return;
    parent_->removeListener(valueId_);
    parent_->removeStatusListener(statusId_);
    parent_.reset();
}

// Going from a parent at 0.4 and forward to none tells both kinds of listeners, as the value is
// now 0 and the status dismissed; going to another parent at 0.4 and forward tells neither.
void SwitchableAnimation::setParent(AnimationRef<double> parent) {
    if (parent == parent_) return;
    const double before = value();
    const AnimationStatus statusBefore = status();
    // The ids belong to the old parent, so they must be used before they and parent_ are
    // overwritten.
    detach();
    parent_ = std::move(parent);
    if (parent_) {
        valueId_ = parent_->addListener([this] { listeners_.notifyListeners(); });
        statusId_ = parent_->addStatusListener([this](AnimationStatus s) { statusListeners_.notify(s); });
    }
    if (value() != before) listeners_.notifyListeners();
    if (status() != statusBefore) statusListeners_.notify(status());
}

} // namespace kit
