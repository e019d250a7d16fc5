#include "component/middleWidget/RepaintBoundaryM.h"

#include "kit/rendering/RenderProxyBox.h"
#include "kit/widgets/Basic.h"

namespace {

// The shared capture key: it leads to the boundary of the view placed on screen last, and to none once that one
// has gone. A weak handle, so a boundary that leaves is never reached through it.
std::weak_ptr<const kit::GlobalKey<>>& repaintCaptureKey() {
    static std::weak_ptr<const kit::GlobalKey<>> key;
    return key;
}

class RepaintBoundaryMState final : public kit::StateOf<RepaintBoundaryM> {
public:
    void initState() override { repaintCaptureKey() = key_; }
    void dispose() override {
        if (repaintCaptureKey().lock() == key_) repaintCaptureKey().reset();
    }
    kit::WidgetRef build(kit::BuildContext&) override {
        return kit::make<kit::RepaintBoundary>({.key = key_, .child = widget().props.child});
    }

private:
    std::shared_ptr<const kit::GlobalKey<>> key_ = kit::GlobalKey<>::create();
};

} // namespace

std::unique_ptr<kit::State> RepaintBoundaryM::createState() const {
    return std::make_unique<RepaintBoundaryMState>();
}

kit::RenderRepaintBoundary* RepaintBoundaryM::captureBoundary() {
    const auto key = repaintCaptureKey().lock();
    kit::Element* element = key ? key->currentElement() : nullptr;
    return element ? dynamic_cast<kit::RenderRepaintBoundary*>(element->findRenderObject()) : nullptr;
}
