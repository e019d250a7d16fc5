#pragma once

#include "kit/animation/Curves.h"
#include "kit/rendering/Events.h"
#include "kit/widgets/Basic.h"

#include <chrono>

namespace kit {

// Fades its child to a new opacity over `duration` whenever `opacity` changes.
class AnimatedOpacity : public StatefulWidget {
public:
    struct Props {
        KeyRef key{};
        double opacity = 1;
        Duration duration{std::chrono::milliseconds(200)};
        CurveRef curve{};
        WidgetRef child{};
    };
    explicit AnimatedOpacity(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    std::unique_ptr<State> createState() const override;
};

// Moves to new padding over `duration` whenever `padding` changes.
class AnimatedPadding : public StatefulWidget {
public:
    struct Props {
        KeyRef key{};
        EdgeInsets padding{};
        Duration duration{std::chrono::milliseconds(200)};
        CurveRef curve{};
        WidgetRef child{};
    };
    explicit AnimatedPadding(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    std::unique_ptr<State> createState() const override;
};

} // namespace kit
