#pragma once
// The application centre: every function the signed-in user may open, in sticky groups of tiles drawn from the
// menu service.
#include "kit/widgets/Framework.h"

class QoMenu;

class WAppCenter : public kit::StatelessWidget {
public:
    WAppCenter() = default;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
