/*
 * Two wrapper widgets that tie a side effect to a subtree and return their child untouched: one
 * calls back when its state is disposed, the other requests focus after a build. Code outside
 * reaches them only through the two factory functions at the end.
 */
#include "norm/PromptOverlay.h"

#include "base/Clock.h"
#include "kit/focus/Focus.h"
#include "kit/widgets/Framework.h"

using namespace kit;

namespace {

struct PromptLifetimeProps {
    KeyRef key{};
    std::function<void()> onGone{};
    WidgetRef child{};
};
class PromptLifetime : public PropsWidget<StatefulWidget, PromptLifetimeProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
};
class PromptLifetimeState : public StateOf<PromptLifetime> {
public:
    // The callback is read from the current widget, so a rebuild with another onGone replaces the
    // earlier one. Disposal also follows a prompt that was answered normally, so the callback must
    // tolerate running after the answer.
    void dispose() override {
        if (widget().props.onGone) widget().props.onGone();
    }
    WidgetRef build(BuildContext&) override { return widget().props.child; }
};
std::unique_ptr<State> PromptLifetime::createState() const {
    return std::make_unique<PromptLifetimeState>();
}

struct FocusAfterBuildProps {
    KeyRef key{};
    std::shared_ptr<FocusNode> node{};
    WidgetRef child{};
};
class FocusAfterBuild : public PropsWidget<StatefulWidget, FocusAfterBuildProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
};
class FocusAfterBuildState : public StateOf<FocusAfterBuild> {
public:
    void dispose() override { *alive_ = false; }
    WidgetRef build(BuildContext&) override {
        // The task captures the node and a share of the flag, not the state, because the state may
        // be disposed before the clock runs it.
        base::currentClock().post([node = widget().props.node, alive = alive_] {
            if (*alive && node) node->requestFocus();
        });
        return widget().props.child;
    }

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
std::unique_ptr<State> FocusAfterBuild::createState() const {
    return std::make_unique<FocusAfterBuildState>();
}

} // namespace

namespace prompt {

WidgetRef focusAfterBuild(std::shared_ptr<FocusNode> node, WidgetRef child) {
    return make<FocusAfterBuild>({.node = std::move(node), .child = std::move(child)});
}

WidgetRef lifetime(std::function<void()> onGone, WidgetRef child) {
    return make<PromptLifetime>({.onGone = std::move(onGone), .child = std::move(child)});
}

} // namespace prompt
