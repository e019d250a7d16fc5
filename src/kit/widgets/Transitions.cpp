#include "kit/widgets/Transitions.h"

namespace kit {

namespace {

class AnimatedBuilderState : public StateOf<AnimatedBuilder> {
public:
    void initState() override { listen(); }
    void didUpdateWidget(const StatefulWidget& oldWidget) override {
        const auto& old = static_cast<const AnimatedBuilder&>(oldWidget);
        if (old.props.animation == widget().props.animation) return;
        unlisten();
        listen();
    }
    void dispose() override { unlisten(); }
    WidgetRef build(BuildContext& context) override { return widget().props.builder(context, widget().props.child); }

private:
    void listen() {
        listening_ = widget().props.animation;
        if (listening_) id_ = listening_->addListener([this] { setState(); });
    }
    void unlisten() {
        if (listening_) listening_->removeListener(id_);
        listening_.reset();
    }

    std::shared_ptr<Listenable> listening_{};
    int id_ = 0;
};

} // namespace

std::unique_ptr<State> AnimatedBuilder::createState() const {
    return std::make_unique<AnimatedBuilderState>();
}

WidgetRef FadeTransition::build(BuildContext&) const {
    const AnimationRef<double> opacity = props.opacity;
    return make<AnimatedBuilder>({.animation = opacity,
                                  .builder =
                                      [opacity](BuildContext&, const WidgetRef& child) {
                                          return make<Opacity>({.opacity = opacity->value(), .child = child});
                                      },
                                  .child = props.child});
}

} // namespace kit
