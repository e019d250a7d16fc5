/*
 * Keeps the shared BadgeAnchors in step with the badge icons: build records the icon's index and
 * its build context, and leave takes the context out again on disposal or when the widget moves to
 * other anchors or another index.
 */
#include "component/middleWidget/BottomNavigationM.h"

#include "component/widget/BottomNavigationT.h"

namespace {

class BadgeAnchorIconState final : public kit::StateOf<BadgeAnchorIcon> {
public:
    void dispose() override { leave(widget().props); }
    void didUpdateWidget(const kit::StatefulWidget& old) override {
        const auto& was = static_cast<const BadgeAnchorIcon&>(old).props;
        // The old entry is removed using the old props, since the new ones no longer say where it
        // was recorded.
        if (was.anchors != widget().props.anchors || was.badge.index != widget().props.badge.index) leave(was);
    }
    kit::WidgetRef build(kit::BuildContext& context) override {
        const auto& p = widget().props;
        if (p.anchors) {
            p.anchors->shown.insert(p.badge.index);
            p.anchors->live[p.badge.index] = &context;
        }
        return kit::make<IconBadgesWidget>(IconBadgesWidgetProps(p.badge));
    }

private:
    void leave(const BadgeAnchorIcon::Props& p) {
        if (!p.anchors) return;
        const auto it = p.anchors->live.find(p.badge.index);
        // Another icon may have registered under the same index in the meantime, so the entry is
        // erased only while it still points at this state's context.
        if (it != p.anchors->live.end() && it->second == &context()) p.anchors->live.erase(it);
    }
};

} // namespace

std::unique_ptr<kit::State> BadgeAnchorIcon::createState() const {
    return std::make_unique<BadgeAnchorIconState>();
}
