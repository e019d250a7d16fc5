/*
 * Provides two builder widgets. One puts off its child's build until layout, so that the builder
 * sees the constraints: its render object calls back into its element, which updates the child.
 * The other subscribes to a listenable and rebuilds on each notification, moving the subscription
 * when the listenable is replaced.
 */
#include "kit/widgets/Builders.h"

namespace kit {

namespace {

// Runs the element's build from inside its own layout, when the constraints changed or a rebuild was asked.
class RenderLayoutBuilder : public RenderProxyBox {
public:
    std::function<void(const BoxConstraints&)> callback;
    // Without the flag, a layout under the same constraints as last time would skip the callback
    // and keep the old child.
    void markNeedsRebuild() {
        rebuild_ = true;
        markNeedsLayout();
    }
    void performLayout() override {
        if (callback && (rebuild_ || !last_ || !(*last_ == constraints_))) {
            // Cleared before the callback, so a rebuild asked for during the build is kept for a
            // later layout.
            rebuild_ = false;
            last_ = constraints_;
            callback(constraints_);
        }
        // Runs last because the callback may have replaced the child.
        RenderProxyBox::performLayout();
    }

private:
    bool rebuild_ = true;
    std::optional<BoxConstraints> last_;
};

class LayoutBuilderElement : public RenderObjectElement {
public:
    void mount(Element* parent, int slot) override {
        RenderObjectElement::mount(parent, slot);
        box().callback = [this](const BoxConstraints& c) { build(c); };
    }
    void update(WidgetRef w) override {
        RenderObjectElement::update(std::move(w));
        box().markNeedsRebuild();
    }
    void unmount() override {
        // The callback captures this element, so it is dropped first; no later layout can then
        // call into it.
        box().callback = nullptr;
        if (child_) {
            child_->unmount();
            child_.reset();
        }
        RenderObjectElement::unmount();
    }
    void visitChildren(const std::function<void(Element&)>& visitor) const override {
        if (child_) visitor(*child_);
    }

protected:
    void performRebuild() override {
        // The child is built in the next layout, when the constraints are known, so dirty_ is
        // cleared here without a build.
        box().markNeedsRebuild();
        dirty_ = false;
    }

private:
    RenderLayoutBuilder& box() const { return static_cast<RenderLayoutBuilder&>(*renderObject_); }
    void build(const BoxConstraints& c) {
        const auto& w = static_cast<const LayoutBuilder&>(*widget_);
        updateChild(child_, w.props.builder ? w.props.builder(*this, c) : WidgetRef{}, 0);
    }
    std::unique_ptr<Element> child_;
};

class ListenableBuilderState : public StateOf<ListenableBuilder> {
public:
    void initState() override { listen(); }
    void didUpdateWidget(const StatefulWidget& old) override {
        const auto& prev = static_cast<const ListenableBuilder&>(old).props.listenable;
        if (prev == widget().props.listenable) return;
        // unlisten() needs the id issued by the old listenable and listen() overwrites it, so the
        // order matters.
        unlisten(prev);
        listen();
    }
    void dispose() override { unlisten(widget().props.listenable); }
    WidgetRef build(BuildContext& context) override { return widget().props.builder(context, widget().props.child); }

private:
    void listen() {
        if (auto& l = widget().props.listenable) id_ = l->addListener([this] { setState(); });
    }
    void unlisten(const std::shared_ptr<Listenable>& l) {
        if (l && id_) l->removeListener(id_);
        id_ = 0;
    }
    int id_ = 0;
};

} // namespace

std::unique_ptr<Element> LayoutBuilder::createElement() const {
    return std::make_unique<LayoutBuilderElement>();
}
std::unique_ptr<RenderObject> LayoutBuilder::makeRenderObject() const {
    return std::make_unique<RenderLayoutBuilder>();
}
std::unique_ptr<State> ListenableBuilder::createState() const {
    return std::make_unique<ListenableBuilderState>();
}

} // namespace kit
