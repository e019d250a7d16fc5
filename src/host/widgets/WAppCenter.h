#pragma once
// The application centre: every function the signed-in user may open, in sticky groups of tiles drawn from the
// menu service.
#include "kit/widgets/Framework.h"

class QoMenu;

// Rebuilds whenever the menu service signals a change.
class WAppCenter : public kit::StatefulWidget {
public:
    WAppCenter() = default;
    std::unique_ptr<kit::State> createState() const override;
};
