#include "kit/animation/Animation.h"

namespace kit {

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
    follow(source_->status());
    statusListener_ = source_->addStatusListener(follow);
}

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

void SwitchableAnimation::setParent(AnimationRef<double> parent) {
    if (parent == parent_) return;
    const double before = value();
    const AnimationStatus statusBefore = status();
    detach();
    parent_ = std::move(parent);
    if (parent_) {
        valueId_ = parent_->addListener([this] { listeners_.notifyListeners(); });
        statusId_ = parent_->addStatusListener([this](AnimationStatus s) {
            const auto listeners = statusListeners_;
            for (const auto& [id, l] : listeners)
                l(s);
        });
    }
    if (value() != before) listeners_.notifyListeners();
    if (status() != statusBefore) {
        const auto listeners = statusListeners_;
        for (const auto& [id, l] : listeners)
            l(status());
    }
}

int SwitchableAnimation::addStatusListener(AnimationStatusListener listener) {
    statusListeners_.emplace_back(nextStatusId_, std::move(listener));
    return nextStatusId_++;
}

void SwitchableAnimation::removeStatusListener(int id) {
    std::erase_if(statusListeners_, [id](const auto& p) { return p.first == id; });
}

} // namespace kit
