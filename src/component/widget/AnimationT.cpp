/*
 * Wraps a child in an animation and lets scripts control it. `build` gives the view the settings
 * and a callback, through which the view hands over its animation controller. `play` and `stop`,
 * which are also offered as script methods, act on that controller and therefore work only after
 * the hand-over and while the controller is live.
 */
#include "component/widget/AnimationT.h"

#include "component/enum/AnimationType.h"
#include "component/middleWidget/AnimationM.h"
#include "engine/VarnToast.h"
#include "kit/animation/AnimationController.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {
// Both checks are needed: a controller can be disposed of while something still holds it, and then
// the weak pointer still locks. In either case the user is told and the caller gets null.
std::shared_ptr<kit::AnimationController> liveAnimationController(const AnimationT& a) {
    auto c = a.ctr.lock();
    if (c && !c->isDisposed()) return c;
    VarnToast::showError(u"动画未显示，无法播放"_s);
    return nullptr;
}
} // namespace

AnimationT::AnimationT()
    : Descriptor(u"动画"_s, u"AnimationT"_s, u"child"_s) {}

KeyTable<AnimationT> AnimationT::describe() {
    return KeyTable<AnimationT>()
        .alias()
        .slot(u"child"_s, &AnimationT::child)
        .prop(u"duration"_s, &AnimationT::duration)
        .prop(u"delay"_s, &AnimationT::delay)
        .prop(u"manualTrigger"_s, &AnimationT::manualTrigger)
        .prop(u"animate"_s, &AnimationT::animate)
        .event(u"animateController"_s)
        .prop(u"type"_s, &AnimationT::type);
}

kit::WidgetRef AnimationT::build() {
    std::weak_ptr<Component> weak = weak_from_this();
    // A document without a setting animates as a new wrapper does, except the run length, which it reads as zero.
    return kit::make<AnimationM>({.child = layout_family::childView(child, this),
                                  .duration = duration.value_or(kit::Duration{0}),
                                  .delay = delay.value_or(kit::Duration{0}),
                                  .manualTrigger = manualTrigger.value_or(false),
                                  .animate = animate.value_or(true),
                                  .type = type,
                                  .handOver = [weak](const std::shared_ptr<kit::AnimationController>& c) {
                                      // A later view's controller replaces the earlier one, so
                                      // scripts act on the controller handed over last.
                                      if (auto self = std::static_pointer_cast<AnimationT>(weak.lock())) self->ctr = c;
                                  }});
}

ExtendedMethodList AnimationT::getExtendedMethodList() {
    // The base class's methods come first, and the two below are added to them.
    ExtendedMethodList methods = Component::getExtendedMethodList();
    methods.insert(u"play"_s,
                   layout_family::scriptMethod<AnimationT>(this, [](AnimationT& a, std::span<const Value> args) {
                       // Only a boolean true as the first argument asks for a loop. `play()` and
                       // `play(1)` both run without one.
                       a.play(!args.empty() && args[0].isBool() && args[0].toBool());
                       return Value();
                   }));
    methods.insert(u"stop"_s, layout_family::scriptMethod<AnimationT>(this, [](AnimationT& a, std::span<const Value>) {
                       a.stop();
                       return Value();
                   }));
    return methods;
}

void AnimationT::play(bool loop) {
    if (auto c = liveAnimationController(*this)) playAnimation(*c, loop);
}

void AnimationT::stop() {
    // Stopping does not halt the controller where it stands; it starts the forward run, which
    // finishes the animation.
    if (auto c = liveAnimationController(*this)) runAnimationForward(*c);
}
