#include "norm/StatefulBuilderNorm.h"

using namespace kit;

namespace {

class StatefulBuilderNormState : public StateOf<StatefulBuilderNorm> {
public:
    void initState() override { Q_ASSERT(widget().props.call); }
    void dispose() override { *alive_ = false; }
    WidgetRef build(BuildContext& context) override {
        // The refresh function may outlive this state: it checks the flag before touching it.
        NormRefresh refresh = [this, alive = alive_](const std::function<void()>& fn) {
            if (*alive && mounted())
                setState(fn);
            else if (fn)
                fn();
        };
        return widget().props.builder(context, refresh);
    }

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace

std::unique_ptr<State> StatefulBuilderNorm::createState() const {
    return std::make_unique<StatefulBuilderNormState>();
}
