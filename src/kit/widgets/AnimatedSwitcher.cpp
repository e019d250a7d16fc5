/*
 * Moves from one child to another in two ways. The cross-fade keeps both children and one
 * controller, 0 for the first and 1 for the second, and each build picks the top layer from the
 * controller's status. The switcher gives each child an entry with its own controller; a replaced
 * entry runs backwards in outgoing_ until its status listener marks it gone, and the next build
 * disposes of it. Both key their layers by child rather than by place, so state survives a change
 * of order.
 */
#include "kit/widgets/AnimatedSwitcher.h"

#include "kit/animation/AnimationController.h"
#include "kit/widgets/AnimatedSize.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/TickerProvider.h"
#include "kit/widgets/Transitions.h"

namespace kit {

namespace {

// Its child under a key of its own, so the element keeps its place among siblings.
class Keyed : public StatelessWidget {
public:
    Keyed(KeyRef key, WidgetRef child)
        : StatelessWidget(std::move(key))
        , child_(std::move(child)) {}
    WidgetRef build(BuildContext&) const override { return child_; }

private:
    WidgetRef child_;
};

// Stands for firstChild whether it is on top or at the bottom, as secondKey() does for
// secondChild. Tying the key to the layer's place instead would swap the two children's states at
// each change of direction.
const KeyRef& firstKey() {
    static const KeyRef key = valueKey(CrossFadeState::showFirst);
    return key;
}

const KeyRef& secondKey() {
    static const KeyRef key = valueKey(CrossFadeState::showSecond);
    return key;
}

class AnimatedCrossFadeState : public SingleTickerProviderStateMixin<AnimatedCrossFade> {
public:
    void initState() override {
        const auto& p = widget().props;
        // Starts at the end that matches the initial state, so the first build shows one child
        // without a fade.
        controller_ =
            AnimationController::create(*this, {.duration = p.duration,
                                                .reverseDuration = p.reverseDuration,
                                                .value = p.crossFadeState == CrossFadeState::showSecond ? 1.0 : 0.0});
        // Each frame the fades repaint themselves; only a change of direction rebuilds.
        controller_->addStatusListener([this](AnimationStatus) { setState(); });
        makeAnimations();
    }
    void didUpdateWidget(const StatefulWidget& oldWidget) override {
        const auto& old = static_cast<const AnimatedCrossFade&>(oldWidget).props;
        const auto& p = widget().props;
        // Both durations are set before forward() or reverse() below, so that a run started by
        // this same update uses the new ones.
        controller_->setDuration(p.duration);
        controller_->setReverseDuration(p.reverseDuration);
        if (old.firstCurve != p.firstCurve || old.secondCurve != p.secondCurve) makeAnimations();
        if (old.crossFadeState == p.crossFadeState) return;
        if (p.crossFadeState == CrossFadeState::showFirst)
            controller_->reverse();
        else
            controller_->forward();
    }
    void dispose() override {
        controller_->dispose();
        TickerProviderStateBase::dispose();
    }
    WidgetRef build(BuildContext&) override {
        const auto& p = widget().props;
        const AnimationStatus s = controller_->status();
        // A run started in didUpdateWidget already shows in the status. On a change to the second
        // child the status is forward, so that child goes on top at once, while its opacity is
        // still near 0.
        const bool towardsSecond = s == AnimationStatus::completed || s == AnimationStatus::forward;
        const KeyRef& topKey = towardsSecond ? secondKey() : firstKey();
        const KeyRef& bottomKey = towardsSecond ? firstKey() : secondKey();
        const auto layer = [](const KeyRef& key, bool active, bool shown, const AnimationRef<double>& opacity,
                              const WidgetRef& child) {
            return make<TickerMode>(
                {.key = key,
                 .enabled = active,
                 .child = make<IgnorePointer>(
                     {.ignoring = !shown, .child = make<FadeTransition>({.opacity = opacity, .child = child})})});
        };
        const WidgetRef top =
            layer(topKey, true, true, towardsSecond ? second_ : first_, towardsSecond ? p.secondChild : p.firstChild);
        // The lower layer's tickers run only while the fade does, and it ignores pointers
        // throughout, even when it is still mostly visible.
        const WidgetRef bottom = layer(bottomKey, controller_->isAnimating(), false, towardsSecond ? first_ : second_,
                                       towardsSecond ? p.firstChild : p.secondChild);
        const auto& layout = p.layoutBuilder ? p.layoutBuilder : AnimatedCrossFade::defaultLayoutBuilder;
        // The size change gets the same durations as the fade. The clip around it cuts what the
        // default stack, which does not clip, lets stick out.
        return make<ClipRect>({.child = make<AnimatedSize>({.alignment = p.alignment,
                                                            .duration = p.duration,
                                                            .reverseDuration = p.reverseDuration,
                                                            .curve = p.sizeCurve,
                                                            .child = layout(top, topKey, bottom, bottomKey)})});
    }

private:
    void makeAnimations() {
        const auto& p = widget().props;
        // The first child's opacity is one minus its curve. With linear curves and the controller
        // at 0.25, the first child has 0.75 and the second 0.25.
        first_ = std::make_shared<ReverseAnimation>(std::make_shared<CurvedAnimation>(controller_, p.firstCurve));
        second_ = std::make_shared<CurvedAnimation>(controller_, p.secondCurve);
    }

    std::shared_ptr<AnimationController> controller_;
    AnimationRef<double> first_, second_;
};

class AnimatedSwitcherState : public TickerProviderStateMixin<AnimatedSwitcher> {
public:
    void initState() override {
        if (widget().props.child) current_ = newEntry(widget().props.child, false);
    }
    void didUpdateWidget(const StatefulWidget&) override {
        const WidgetRef& child = widget().props.child;
        // A child appearing, vanishing, or differing in type or key counts as replaced; null after
        // null does not. The order of the tests matters: current_ is dereferenced only once both
        // are known to be set.
        const bool replaced =
            bool(child) != bool(current_) || (child && !Widget::canUpdate(*child, *current_->widgetChild));
        if (replaced) {
            if (current_) {
                current_->controller->reverse();
                // Several entries may run back at once: going from A to B to C within one fade
                // leaves both A and B here.
                outgoing_.push_back(std::move(current_));
                current_.reset();
            }
            if (child) current_ = newEntry(child, true);
        } else if (child) {
            // The same type and key keep the entry, its key and its running animation; the
            // transition built below picks up the new child.
            current_->widgetChild = child;
        }
        if (current_) {
            // Only the current entry takes new durations; those running back keep the ones they
            // had when replaced.
            current_->controller->setDuration(widget().props.duration);
            current_->controller->setReverseDuration(widget().props.reverseDuration);
        }
        // The builder may have changed: every transition is built anew around its own animation.
        for (auto& entry : outgoing_)
            buildTransition(*entry);
        if (current_) buildTransition(*current_);
    }
    void dispose() override {
        // Each entry owns a controller, so those still running back must be disposed of along with
        // the current one, before the ticker provider is.
        for (auto& entry : outgoing_)
            entry->controller->dispose();
        if (current_) current_->controller->dispose();
        TickerProviderStateBase::dispose();
    }
    WidgetRef build(BuildContext&) override {
        // Entries whose run back has ended go here, outside their controllers' own callbacks.
        std::erase_if(outgoing_, [](const auto& entry) {
            // The predicate runs once for each entry, so a controller is disposed of once here,
            // just before its entry is dropped.
            if (entry->gone) entry->controller->dispose();
            return entry->gone;
        });
        WidgetList previous;
        // Oldest first, so in the default stack the latest child to leave lies just under the
        // current one.
        for (const auto& entry : outgoing_)
            previous.push_back(entry->transition);
        const auto& layout =
            widget().props.layoutBuilder ? widget().props.layoutBuilder : AnimatedSwitcher::defaultLayoutBuilder;
        return layout(current_ ? current_->transition : WidgetRef{}, previous);
    }

private:
    struct Entry {
        // New for each entry, so two children of the same type that are fading at once are not
        // taken for each other.
        KeyRef key = uniqueKey();
        WidgetRef widgetChild{};
        std::shared_ptr<AnimationController> controller{};
        AnimationRef<double> animation{};
        WidgetRef transition{};
        // Set by the status listener and acted on in build.
        bool gone = false;
    };

    std::shared_ptr<Entry> newEntry(const WidgetRef& child, bool animate) {
        const auto& p = widget().props;
        auto entry = std::make_shared<Entry>();
        entry->widgetChild = child;
        entry->controller = AnimationController::create(
            *this, {.duration = p.duration, .reverseDuration = p.reverseDuration, .value = animate ? 0.0 : 1.0});
        // The curves are fixed when the entry is made: changed curve props reach later entries
        // only.
        entry->animation = std::make_shared<CurvedAnimation>(entry->controller, p.switchInCurve,
                                                             p.switchOutCurve ? p.switchOutCurve : Curves::linear);
        // A raw pointer, because the entry owns the controller that holds this listener; a shared
        // one would form a cycle and keep both alive.
        Entry* raw = entry.get();
        entry->controller->addStatusListener([this, raw](AnimationStatus s) {
            // Only an entry that has been replaced may go when its value is back at 0; the current
            // one stays.
            if (s != AnimationStatus::dismissed || raw == current_.get()) return;
            raw->gone = true;
            setState();
        });
        buildTransition(*entry);
        if (animate) entry->controller->forward();
        return entry;
    }
    void buildTransition(Entry& entry) const {
        const auto& builder = widget().props.transitionBuilder ? widget().props.transitionBuilder
                                                               : AnimatedSwitcher::defaultTransitionBuilder;
        // The entry's key goes on a wrapper, so it holds whatever key the builder's widget has, or
        // if it has none.
        entry.transition = std::make_shared<const Keyed>(entry.key, builder(entry.widgetChild, entry.animation));
    }

    std::shared_ptr<Entry> current_{};
    std::vector<std::shared_ptr<Entry>> outgoing_{};
};

} // namespace

WidgetRef AnimatedCrossFade::defaultLayoutBuilder(WidgetRef top, KeyRef topKey, WidgetRef bottom, KeyRef bottomKey) {
    // The bottom layer comes first in the list so that the top is painted over it. The top's
    // Positioned sets no edges and serves to carry the key, which leaves that child to size the
    // stack.
    return make<Stack>(
        {.clipBehavior = Clip::none,
         .children = {make<Positioned>(
                          {.key = std::move(bottomKey), .left = 0, .top = 0, .right = 0, .child = std::move(bottom)}),
                      make<Positioned>({.key = std::move(topKey), .child = std::move(top)})}});
}

std::unique_ptr<State> AnimatedCrossFade::createState() const {
    return std::make_unique<AnimatedCrossFadeState>();
}

WidgetRef AnimatedSwitcher::defaultTransitionBuilder(WidgetRef child, AnimationRef<double> animation) {
    return make<FadeTransition>({.opacity = std::move(animation), .child = std::move(child)});
}

WidgetRef AnimatedSwitcher::defaultLayoutBuilder(WidgetRef current, const WidgetList& previous) {
    WidgetList children = previous;
    // Last in the list means painted on top. With no current child, only the ones leaving are laid
    // out.
    if (current) children.push_back(std::move(current));
    return make<Stack>({.alignment = Alignment::center(), .children = std::move(children)});
}

std::unique_ptr<State> AnimatedSwitcher::createState() const {
    return std::make_unique<AnimatedSwitcherState>();
}

} // namespace kit
