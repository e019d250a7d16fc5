#pragma once
// The live view of a component: builds the descriptor's view and builds it again on each update of its status
// stream. Updates are coalesced by the stream, so several in one turn cost one rebuild.
#include "engine/Component.h"
#include "kit/widgets/Framework.h"

class ComponentView final : public kit::StatefulWidget {
public:
    struct Props {
        kit::KeyRef key{};
        // Weak: the slot owns the component; a deleted one leaves an empty view.
        std::weak_ptr<Component> component{};
    };
    explicit ComponentView(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    std::unique_ptr<kit::State> createState() const override;
};
