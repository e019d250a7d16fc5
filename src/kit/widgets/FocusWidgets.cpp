#include "kit/widgets/FocusWidgets.h"

namespace kit {

bool FocusManagerScope::updateShouldNotify(const InheritedWidget& old) const {
    return static_cast<const FocusManagerScope&>(old).props.manager != props.manager;
}

FocusManager* FocusManagerScope::maybeOf(BuildContext& context) {
    const auto* scope = context.dependOnInheritedWidgetOfExactType<FocusManagerScope>();
    return scope ? scope->props.manager : nullptr;
}

namespace {

class FocusState : public StateOf<Focus> {
public:
    FocusNode& node() { return *node_; }

    void initState() override { adopt(); }
    void didUpdateWidget(const StatefulWidget&) override {
        if (widget().props.focusNode && widget().props.focusNode != node_) {
            release();
            adopt();
        }
    }
    void dispose() override { release(); }

    WidgetRef build(BuildContext& context) override {
        FocusManager* manager = FocusManagerScope::maybeOf(context);
        if (manager && node_->manager() != manager) {
            auto* parent = context.findAncestorStateOfType<FocusState>();
            manager->attach(*node_, parent ? parent->node_.get() : nullptr);
            if (widget().props.autofocus && !manager->primaryFocus()) node_->requestFocus();
        }
        return widget().props.child;
    }

private:
    void adopt() {
        node_ = widget().props.focusNode ? widget().props.focusNode : std::make_shared<FocusNode>();
        node_->onKeyEvent = [this](const KeyEvent& e) {
            const auto& handler = widget().props.onKeyEvent;
            return handler && handler(e);
        };
        hadFocus_ = node_->hasFocus();
        listener_ = node_->addListener([this] {
            const bool has = node_->hasFocus();
            if (has == hadFocus_) return;
            hadFocus_ = has;
            if (widget().props.onFocusChange) widget().props.onFocusChange(has);
        });
    }
    void release() {
        node_->removeListener(listener_);
        node_->onKeyEvent = {};
        if (node_->manager()) node_->manager()->detach(*node_);
    }

    std::shared_ptr<FocusNode> node_;
    int listener_ = 0;
    bool hadFocus_ = false;
};

class FocusScopeState : public StateOf<FocusScope> {
public:
    WidgetRef build(BuildContext&) override {
        const auto& p = widget().props;
        if (p.node) node_ = p.node;
        if (!node_) node_ = std::make_shared<FocusScopeNode>();
        return make<Focus>({.focusNode = node_,
                            .autofocus = p.autofocus,
                            .onKeyEvent = p.onKeyEvent,
                            .onFocusChange = p.onFocusChange,
                            .child = p.child});
    }

private:
    std::shared_ptr<FocusScopeNode> node_{};
};

} // namespace

std::unique_ptr<State> FocusScope::createState() const {
    return std::make_unique<FocusScopeState>();
}

FocusScopeNode* FocusScope::of(BuildContext& context) {
    FocusNode* node = Focus::of(context);
    if (!node) return nullptr;
    return node->isScope() ? static_cast<FocusScopeNode*>(node) : node->enclosingScope();
}

std::unique_ptr<State> Focus::createState() const {
    return std::make_unique<FocusState>();
}

FocusNode* Focus::of(BuildContext& context) {
    auto* state = context.findAncestorStateOfType<FocusState>();
    return state ? &state->node() : nullptr;
}

WidgetRef KeyboardListener::build(BuildContext&) const {
    return make<Focus>({.focusNode = props.focusNode,
                        .autofocus = props.autofocus,
                        .onKeyEvent =
                            [listener = props.onKeyEvent](const KeyEvent& event) {
                                if (listener) listener(event);
                                return false;
                            },
                        .child = props.child});
}

} // namespace kit
