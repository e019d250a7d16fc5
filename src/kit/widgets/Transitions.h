#pragma once

#include "kit/animation/Animation.h"
#include "kit/widgets/Basic.h"

namespace kit {

// Rebuilds through `builder` whenever the listenable notifies; `child` is built once and handed back each time.
class AnimatedBuilder : public StatefulWidget {
public:
    struct Props {
        KeyRef key{};
        std::shared_ptr<Listenable> animation{};
        std::function<WidgetRef(BuildContext&, const WidgetRef& child)> builder{};
        WidgetRef child{};
    };
    explicit AnimatedBuilder(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    std::unique_ptr<State> createState() const override;
};

// Its child at the opacity the animation gives.
class FadeTransition : public StatelessWidget {
public:
    struct Props {
        KeyRef key{};
        AnimationRef<double> opacity{};
        WidgetRef child{};
    };
    explicit FadeTransition(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef build(BuildContext& context) const override;
};

} // namespace kit
