/*
 * Keeps a widget state tied to one component: a status update rebuilds the state while it is
 * mounted, and a build lends the component its context and wraps the component's view in the
 * design decoration. listen() and release() work as a pair, run at the start, on a change of
 * component and at the end.
 */
#include "engine/ComponentView.h"

#include "engine/DesignMode.h"
#include "kit/widgets/Basic.h"

namespace {

class ComponentViewState final : public kit::StateOf<ComponentView> {
public:
    void initState() override { listen(); }
    void didUpdateWidget(const kit::StatefulWidget& old) override {
        const auto& before = static_cast<const ComponentView&>(old).props.component;
        // The same component keeps its subscription, as do two that are both gone. Otherwise
        // release must run before listen, because it resets the one subscription field that listen
        // fills.
        if (before.lock() == widget().props.component.lock()) return;
        release(before);
        listen();
    }
    void dispose() override { release(widget().props.component); }
    kit::WidgetRef build(kit::BuildContext& context) override {
        auto component = widget().props.component.lock();
        if (!component) return kit::make<kit::SizedBox>();
        component->context = &context;
        auto view = component->build();
        return designDecoration(*component, view ? view : kit::make<kit::SizedBox>());
    }

private:
    void listen() {
        auto component = widget().props.component.lock();
        subscription_ = component ? component->statusController.listen([this](ComponentStatus) {
            if (mounted()) setState();
        })
                                  : nullptr;
    }
    void release(const std::weak_ptr<Component>& weak) {
        subscription_.reset();
        // The context is ours only while this view is the one that built last.
        if (auto component = weak.lock(); component && mounted() && component->context == &context())
            component->context = nullptr;
    }

    ComponentStatusController::Subscription subscription_;
};

} // namespace

std::unique_ptr<kit::State> ComponentView::createState() const {
    return std::make_unique<ComponentViewState>();
}
