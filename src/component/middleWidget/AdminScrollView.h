#pragma once
// The administration body's view: the column scrolls with bouncing physics; the bottom stays at the foot, clear of
// the system's insets.
#include "kit/painting/Geometry.h"
#include "kit/rendering/RenderFlex.h"
#include "kit/scroll/ScrollPhysics.h"
#include "kit/widgets/Framework.h"

class AdminScrollView final : public kit::StatelessWidget {
public:
    struct Props {
        kit::KeyRef key{};
        std::optional<std::vector<kit::WidgetRef>> items{};
        std::optional<kit::EdgeInsets> padding{};
        kit::ScrollPhysicsRef physics{};
        std::optional<kit::CrossAxisAlignment> crossAxisAlignment{};
        kit::WidgetRef bottom{};
    };
    explicit AdminScrollView(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
