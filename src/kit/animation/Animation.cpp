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

} // namespace kit
