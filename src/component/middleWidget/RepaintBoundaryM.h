#pragma once
// A repaint boundary around the child; the one placed on screen last holds the process-wide capture key.
#include "kit/widgets/Framework.h"

namespace kit {
class RenderRepaintBoundary;
}

class RepaintBoundaryM final : public kit::StatefulWidget {
public:
    struct Props {
        kit::KeyRef key{};
        kit::WidgetRef child{};
    };
    explicit RepaintBoundaryM(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    std::unique_ptr<kit::State> createState() const override;

    // The boundary that holds the capture key, or null when the last one placed has left the screen.
    static kit::RenderRepaintBoundary* captureBoundary();
};
