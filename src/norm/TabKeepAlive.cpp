#include "norm/TabKeepAlive.h"

#include "kit/scroll/Slivers.h"

using namespace kit;

namespace {

class TabKeepAliveState : public StateOf<TabKeepAlive> {
public:
    WidgetRef build(BuildContext& context) override {
        if (!handle_) handle_ = AutomaticKeepAlive::keep(context);
        return widget().props.child;
    }

private:
    std::shared_ptr<AutomaticKeepAlive::Handle> handle_{};
};

} // namespace

std::unique_ptr<State> TabKeepAlive::createState() const {
    return std::make_unique<TabKeepAliveState>();
}
