#include "kit/animation/Animation.h"

namespace kit {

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
